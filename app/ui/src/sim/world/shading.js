// Vertex shading for the Low level. Software rendering pays for every pixel:
// a Lambert surface lit per pixel costs about three times as much as one that
// only fills in a colour. On Low the light, tone mapping, output encoding and
// fog are worked out at the corners of each triangle and blended across it,
// which looks the same on the world's flat-coloured, low-poly shapes. An
// unlit surface of one colour a triangle is finished per vertex at every level.
import { CustomToneMapping, LinearSRGBColorSpace, NoToneMapping, SRGBColorSpace } from 'three';
import { SEASON, LEAF_COLOUR, LEAF_VERTEX, LEAF_UNIFORMS, BLOOM_VERTEX, leafUniforms } from '../models/season.js';

// The world's tone curve: colour × exposure / (1 + colour × 0.15).
export const TONE_CURVE = 'color *= toneMappingExposure; return color / ( vec3( 1.0 ) + color * 0.15 );';

// What turns a linear colour into the pixel's: the tone curve, the output
// encoding and the fog.
const OUTPUT_DECL = `#ifdef VL_TONE
uniform float toneMappingExposure;
vec3 vlTone( vec3 color ) { ${TONE_CURVE} }
#endif
#ifdef USE_FOG
uniform vec3 fogColor;
#ifdef FOG_EXP2
uniform float fogDensity;
#else
uniform float fogNear;
uniform float fogFar;
#endif
#endif`;

const VERTEX_DECL = `
varying vec3 vLit;
uniform vec3 diffuse;
uniform vec3 emissive;
uniform vec3 ambientLightColor;
#if NUM_DIR_LIGHTS > 0
struct DirectionalLight { vec3 direction; vec3 color; };
uniform DirectionalLight directionalLights[ NUM_DIR_LIGHTS ];
#endif
#if NUM_HEMI_LIGHTS > 0
struct HemisphereLight { vec3 direction; vec3 skyColor; vec3 groundColor; };
uniform HemisphereLight hemisphereLights[ NUM_HEMI_LIGHTS ];
#endif
#if NUM_POINT_LIGHTS > 0
struct PointLight { vec3 position; vec3 color; float distance; float decay; };
uniform PointLight pointLights[ NUM_POINT_LIGHTS ];
#endif
#ifdef VL_SNOW
uniform float uSnow;
#endif
#ifdef VL_LEAF
${LEAF_UNIFORMS}
#endif
#ifdef VL_BLOOM
uniform float uBloom;
#endif
${OUTPUT_DECL}
// Both faces of a two-sided surface take the light from whichever side it falls on.
float facing( float d ) {
#ifdef DOUBLE_SIDED
  return abs( d );
#else
  return max( d, 0.0 );
#endif
}
void main() {`;

const OUTPUT_VERTEX = `#ifdef VL_TONE
  lit = vlTone( lit );
#endif
#ifdef VL_SRGB
  lit = max( lit, vec3( 0.0 ) );
  lit = mix( pow( lit, vec3( 0.41666 ) ) * 1.055 - vec3( 0.055 ), lit * 12.92, vec3( lessThanEqual( lit, vec3( 0.0031308 ) ) ) );
#endif
#ifdef USE_FOG
#ifdef FOG_EXP2
  lit = mix( lit, fogColor, 1.0 - exp( - fogDensity * fogDensity * vFogDepth * vFogDepth ) );
#else
  lit = mix( lit, fogColor, smoothstep( fogNear, fogFar, vFogDepth ) );
#endif
#endif
  vLit = lit;`;

const VERTEX_COLOUR = `#include <fog_vertex>
  vec3 litN = normalize( transformedNormal );
  vec3 irr = ambientLightColor;
#if NUM_HEMI_LIGHTS > 0
  #pragma unroll_loop_start
  for ( int i = 0; i < NUM_HEMI_LIGHTS; i ++ ) {
    irr += mix( hemisphereLights[ i ].groundColor, hemisphereLights[ i ].skyColor, 0.5 * dot( litN, hemisphereLights[ i ].direction ) + 0.5 );
  }
  #pragma unroll_loop_end
#endif
#if NUM_DIR_LIGHTS > 0
  #pragma unroll_loop_start
  for ( int i = 0; i < NUM_DIR_LIGHTS; i ++ ) {
    irr += facing( dot( litN, directionalLights[ i ].direction ) ) * directionalLights[ i ].color;
  }
  #pragma unroll_loop_end
#endif
#if NUM_POINT_LIGHTS > 0
  #pragma unroll_loop_start
  for ( int i = 0; i < NUM_POINT_LIGHTS; i ++ ) {
    vec3 toL = pointLights[ i ].position - mvPosition.xyz;
    float dist = length( toL );
    float fall = 1.0 / max( pow( dist, pointLights[ i ].decay ), 0.01 );
    if ( pointLights[ i ].distance > 0.0 ) fall *= pow2( saturate( 1.0 - pow4( dist / pointLights[ i ].distance ) ) );
    irr += facing( dot( litN, toL / max( dist, 1e-4 ) ) ) * pointLights[ i ].color * fall;
  }
  #pragma unroll_loop_end
#endif
  vec3 lit = diffuse;
#if defined( USE_COLOR ) || defined( USE_COLOR_ALPHA ) || defined( USE_INSTANCING_COLOR ) || defined( USE_BATCHING_COLOR )
  lit *= vColor.rgb;
#endif
#ifdef VL_LEAF
  { vec3 c = lit;${LEAF_COLOUR}
  lit = c; }
#endif
#ifdef VL_SNOW
  lit = mix( lit, vec3( 0.94, 0.96, 0.98 ), uSnow * smoothstep( 0.55, 0.85, normalize( mat3( modelMatrix ) * objectNormal ).y ) );
#endif
  lit = lit * irr * RECIPROCAL_PI + emissive;
${OUTPUT_VERTEX}`;

const FRAGMENT_MAIN = `varying vec3 vLit;
void main() {
  vec4 diffuseColor = vec4( diffuse, opacity );
  #include <clipping_planes_fragment>
#ifdef USE_COLOR_ALPHA
  diffuseColor.a *= vColor.a;
#endif
  #include <alphatest_fragment>
  #include <alphahash_fragment>
#ifdef OPAQUE
  diffuseColor.a = 1.0;
#endif
  gl_FragColor = vec4( vLit, diffuseColor.a );
  #include <premultiplied_alpha_fragment>
}
`;

// Declarations the fragment no longer needs (the lights' would clash with the vertex's).
const FRAGMENT_CUTS = ['#include <lights_pars_begin>', '#include <lights_lambert_pars_fragment>', '#include <shadowmap_pars_fragment>'];

// Whether a shader can be finished per vertex: the places it changes are
// there and the tone curve and output encoding are ones it knows.
function fitsVertex({ vertexShader: v, fragmentShader: f, toneMapping, outputColorSpace }) {
  return v.includes('#include <fog_vertex>') && f.includes('void main() {')
    && [NoToneMapping, CustomToneMapping].includes(toneMapping) && [SRGBColorSpace, LinearSRGBColorSpace].includes(outputColorSpace);
}

const outputDefines = ({ toneMapping, outputColorSpace }) => [
  toneMapping === CustomToneMapping ? '#define VL_TONE' : '',
  outputColorSpace === SRGBColorSpace ? '#define VL_SRGB' : '',
];

// Leaves the shader lit per pixel unless it can do all of it per vertex. A
// material with season snow keeps it, worked out per vertex too.
function vertexShaded(shader) {
  if (!fitsVertex(shader)) return;
  const { vertexShader: v, fragmentShader: f } = shader;
  const snow = this?.userData?.season === true;
  const leaf = !!this?.userData?.autumn;
  const bloom = this?.userData?.bloom === true;
  if (snow) shader.uniforms.uSnow = SEASON.uSnow;
  if (leaf) leafUniforms(shader, this);
  if (bloom) shader.uniforms.uBloom = SEASON.uBloom;
  const defines = [
    snow ? '#define VL_SNOW' : '',
    leaf ? '#define VL_LEAF' : '',
    bloom ? '#define VL_BLOOM' : '',
    ...outputDefines(shader),
  ].join('\n');
  shader.vertexShader = v.replace('void main() {', `${defines}\n${VERTEX_DECL}`).replace('#include <fog_vertex>', VERTEX_COLOUR)
    .replace('#include <begin_vertex>', `#include <begin_vertex>\n#ifdef VL_BLOOM\n${BLOOM_VERTEX}\n#endif\n#ifdef VL_LEAF\n${LEAF_VERTEX}\n#endif`);
  let head = f.slice(0, f.indexOf('void main() {'));
  for (const cut of FRAGMENT_CUTS) head = head.replace(cut, '');
  shader.fragmentShader = head + FRAGMENT_MAIN;
}

const vertexShadedKey = () => 'vertex-shaded';
const vertexShadedSnowKey = () => 'vertex-shaded-snow';
const vertexShadedLeafKey = () => 'vertex-shaded-leaf';
const vertexShadedBloomKey = () => 'vertex-shaded-bloom';
const keyFor = (m) => (m.userData.autumn ? vertexShadedLeafKey : m.userData.bloom ? vertexShadedBloomKey : m.userData.season ? vertexShadedSnowKey : vertexShadedKey);

// A material's own compile hook (the season's snow) while vertex shading
// stands in for it, so leaving Low gives it back.
const ownHooks = new WeakMap();

// Turns vertex shading on or off for a material; only Lambert materials
// without maps take it, and one that gains a map goes back to per-pixel light.
export function setVertexShaded(material, on) {
  if (!material?.isMeshLambertMaterial) return false;
  const is = material.onBeforeCompile === vertexShaded;
  const fits = !material.map && !material.normalMap && !material.bumpMap && !material.emissiveMap;
  if (on && fits && !is) {
    if (Object.hasOwn(material, 'onBeforeCompile')) {
      ownHooks.set(material, { compile: material.onBeforeCompile, key: material.customProgramCacheKey });
    }
    material.onBeforeCompile = vertexShaded;
    material.customProgramCacheKey = keyFor(material);
  } else if (is && !(on && fits)) {
    const own = ownHooks.get(material);
    ownHooks.delete(material);
    if (own) {
      material.onBeforeCompile = own.compile;
      material.customProgramCacheKey = own.key;
    } else {
      delete material.onBeforeCompile;
      delete material.customProgramCacheKey;
    }
  } else {
    return false;
  }
  material.needsUpdate = true;
  return true;
}

export function isVertexShaded(material) {
  return material?.onBeforeCompile === vertexShaded;
}

// An unlit surface whose colour is the same over each triangle (vertex
// colours that change only from one triangle to the next): its pixel colour,
// tone curve, encoding and fog included, is worked out at the corners, so a
// pixel only fills in that colour. Exact for such a surface, at every level.
const FLAT_DECL = `varying vec3 vLit;
uniform vec3 diffuse;
${OUTPUT_DECL}
void main() {`;

const FLAT_COLOUR = `#include <fog_vertex>
  vec3 lit = diffuse;
#if defined( USE_COLOR ) || defined( USE_COLOR_ALPHA ) || defined( USE_INSTANCING_COLOR ) || defined( USE_BATCHING_COLOR )
  lit *= vColor.rgb;
#endif
${OUTPUT_VERTEX}`;

function flatShaded(shader) {
  if (!fitsVertex(shader)) return;
  shader.vertexShader = shader.vertexShader.replace('void main() {', `${outputDefines(shader).join('\n')}\n${FLAT_DECL}`)
    .replace('#include <fog_vertex>', FLAT_COLOUR);
  shader.fragmentShader = shader.fragmentShader.slice(0, shader.fragmentShader.indexOf('void main() {')) + FRAGMENT_MAIN;
}

const flatShadedKey = () => 'flat-shaded';

// Makes an unlit material (no maps) finish its colour per vertex; answers it.
export function flatShading(material) {
  if (!material?.isMeshBasicMaterial || material.map) throw new Error('flat shading takes an unlit material without a map');
  material.onBeforeCompile = flatShaded;
  material.customProgramCacheKey = flatShadedKey;
  material.needsUpdate = true;
  return material;
}
