// Season shading: shared values every model and landscape material reads, so
// one change of season recolours the whole scene without rebuilding it.
import * as THREE from 'three';

export const SEASON = {
  uLeaf: { value: 1 },
  uFall: { value: 0 },
  uFresh: { value: 0 },
  uDry: { value: 0 },
  uSnow: { value: 0 },
  uBloom: { value: 0 },
  uDryColour: { value: new THREE.Color('#B9A273') },
};

// Autumn colours of the broadleaf trees.
export const AUTUMN = Object.freeze({
  vegMaple: '#D4512A',
  vegOak: '#B8692E',
  vegCottonwood: '#DDBA40',
  vegBirch: '#DDBF55',
  vegAspen: '#E8B82A',
});

// Landscape flora kinds that drop their leaves, by the tree whose autumn colour they take.
export const DECIDUOUS_KINDS = Object.freeze({ maple: 'vegMaple', oak: 'vegOak', hardwood: 'vegOak', birch: 'vegBirch', aspen: 'vegAspen' });

export function setSeason(values = {}) {
  for (const [k, v] of Object.entries(values)) {
    if (k === 'dryColour') SEASON.uDryColour.value.set(v);
    else if (SEASON[k] && Number.isFinite(v)) SEASON[k].value = Math.min(1, Math.max(0, v));
  }
}

// Snow on the upward faces of a material, by uSnow. Transparent and glowing
// materials are left as they are.
export function seasonShading(material) {
  if (material.transparent || material.userData.season || /_glow$/.test(material.name)) return material;
  material.userData.season = true;
  material.onBeforeCompile = (shader) => {
    shader.uniforms.uSnow = SEASON.uSnow;
    shader.vertexShader = shader.vertexShader
      .replace('#include <common>', '#include <common>\nvarying float vUp;')
      .replace('#include <begin_vertex>', '#include <begin_vertex>\nvUp = normalize(mat3(modelMatrix) * objectNormal).y;');
    shader.fragmentShader = shader.fragmentShader
      .replace('#include <common>', '#include <common>\nuniform float uSnow;\nvarying float vUp;')
      .replace('#include <color_fragment>', '#include <color_fragment>\ndiffuseColor.rgb = mix(diffuseColor.rgb, vec3(0.94, 0.96, 0.98), uSnow * smoothstep(0.55, 0.85, vUp));');
  };
  material.customProgramCacheKey = () => 'season-snow';
  return material;
}

// Leaf colour of a deciduous crown (GLSL, on vec3 c): fresh spring green, the
// autumn colour, then bare twigs as the leaves fall.
export const LEAF_COLOUR = `
  c = mix( c, c * vec3( 1.18, 1.3, 0.85 ), uFresh * 0.7 );
  c = mix( c, uAutumn, uFall * 0.9 );
  c = mix( c, vec3( 0.42, 0.32, 0.22 ), 1.0 - uLeaf );`;
// Bare crowns draw in toward their centre, leaving a small knot of twigs.
export const LEAF_VERTEX = 'transformed = mix( uCrown, transformed, 0.35 + 0.65 * uLeaf );';
export const LEAF_UNIFORMS = 'uniform float uLeaf;\nuniform float uFall;\nuniform float uFresh;\nuniform vec3 uAutumn;\nuniform vec3 uCrown;';

// The season's leaf uniforms for a shader, the material's own autumn colour among them.
export function leafUniforms(shader, material) {
  Object.assign(shader.uniforms, { uLeaf: SEASON.uLeaf, uFall: SEASON.uFall, uFresh: SEASON.uFresh, uAutumn: material.userData.autumn, uCrown: material.userData.crown });
}

// A deciduous crown: the snow of seasonShading plus leaf-out, spring green,
// autumn colour and bare twigs read from the season values, so a day change
// recolours it without a new program.
// crown: the crown's centre in the geometry's own space.
export function leafShading(material, autumn, crown = [0, 0, 0]) {
  seasonShading(material);
  material.userData.autumn = { value: new THREE.Color(autumn) };
  material.userData.crown = { value: new THREE.Vector3(...crown) };
  const snow = material.onBeforeCompile;
  material.onBeforeCompile = (shader) => {
    snow(shader);
    leafUniforms(shader, material);
    shader.vertexShader = shader.vertexShader
      .replace('#include <common>', `#include <common>\n${LEAF_UNIFORMS}`)
      .replace('#include <begin_vertex>', `#include <begin_vertex>\n${LEAF_VERTEX}`);
    shader.fragmentShader = shader.fragmentShader
      .replace('uniform float uSnow;', `uniform float uSnow;\n${LEAF_UNIFORMS}`)
      .replace('#include <color_fragment>', `#include <color_fragment>\n{ vec3 c = diffuseColor.rgb;${LEAF_COLOUR}\n  diffuseColor.rgb = c; }`);
  };
  material.customProgramCacheKey = () => 'season-leaf';
  return material;
}

// Flowers shown only while the season blooms: each one shrinks away with uBloom.
export const BLOOM_VERTEX = 'transformed *= uBloom;';
export function bloomShading(material) {
  material.userData.bloom = true;
  material.onBeforeCompile = (shader) => {
    shader.uniforms.uBloom = SEASON.uBloom;
    shader.vertexShader = shader.vertexShader
      .replace('#include <common>', '#include <common>\nuniform float uBloom;')
      .replace('#include <begin_vertex>', `#include <begin_vertex>\n${BLOOM_VERTEX}`);
  };
  material.customProgramCacheKey = () => 'season-bloom';
  return material;
}
