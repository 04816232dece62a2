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
