// Vertex lighting for the Low level. Software rendering pays for every pixel,
// and a Lambert surface lit per pixel costs about half again as much as an
// unlit one; lighting the corners of each triangle instead and blending
// across it looks the same on the world's flat-coloured, low-poly shapes.

const VERTEX_DECL = `
varying vec3 vLight;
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
// Both faces of a two-sided surface take the light from whichever side it falls on.
float facing( float d ) {
#ifdef DOUBLE_SIDED
  return abs( d );
#else
  return max( d, 0.0 );
#endif
}
void main() {`;

const VERTEX_LIGHT = `#include <fog_vertex>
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
  vLight = irr;`;

// The per-pixel light gathering is replaced by the light the vertices carry.
const FRAGMENT_CUTS = [
  '#include <lights_pars_begin>', '#include <lights_lambert_pars_fragment>', '#include <normal_fragment_begin>',
  '#include <normal_fragment_maps>', '#include <lights_lambert_fragment>', '#include <lights_fragment_begin>',
  '#include <lights_fragment_maps>', '#include <bumpmap_pars_fragment>', '#include <normalmap_pars_fragment>',
  '#include <shadowmap_pars_fragment>',
];

// Leaves the shader as it is unless every place it changes is there.
function vertexLitShader(shader) {
  const { vertexShader: v, fragmentShader: f } = shader;
  if (!v.includes('#include <fog_vertex>') || !f.includes('#include <lights_fragment_end>')) return;
  shader.vertexShader = v.replace('void main() {', VERTEX_DECL).replace('#include <fog_vertex>', VERTEX_LIGHT);
  let frag = f.replace('void main() {', 'varying vec3 vLight;\nvoid main() {');
  for (const cut of FRAGMENT_CUTS) frag = frag.replace(cut, '');
  shader.fragmentShader = frag.replace('#include <lights_fragment_end>', 'reflectedLight.indirectDiffuse += vLight * BRDF_Lambert( diffuseColor.rgb );');
}

const vertexLitKey = () => 'vertex-lit';

// Turns vertex lighting on or off for a material; only Lambert materials
// without maps take it (the world's and the stand-ins' are all of that kind).
export function setVertexLit(material, on) {
  if (!material?.isMeshLambertMaterial) return false;
  const is = material.onBeforeCompile === vertexLitShader;
  if (on && !is && !material.map && !material.normalMap && !material.bumpMap) {
    material.onBeforeCompile = vertexLitShader;
    material.customProgramCacheKey = vertexLitKey;
    material.needsUpdate = true;
    return true;
  }
  if (!on && is) {
    delete material.onBeforeCompile;
    delete material.customProgramCacheKey;
    material.needsUpdate = true;
    return true;
  }
  return false;
}

export function isVertexLit(material) {
  return material?.onBeforeCompile === vertexLitShader;
}

export { vertexLitShader };
