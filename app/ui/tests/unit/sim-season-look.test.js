import test from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { leafShading, bloomShading, setSeason, SEASON } from '../../src/sim/models/season.js';
import { setVertexShaded } from '../../src/sim/world/shading.js';
import { modelTemplate } from '../../src/sim/models/model.js';

const compile = (material) => {
  const shader = {
    vertexShader: THREE.ShaderLib.lambert.vertexShader, fragmentShader: THREE.ShaderLib.lambert.fragmentShader,
    uniforms: {}, toneMapping: THREE.CustomToneMapping, outputColorSpace: THREE.SRGBColorSpace,
  };
  material.onBeforeCompile.call(material, shader);
  return shader;
};

test('broadleaf crowns read the season values: one program for every day, at every level', () => {
  const m = leafShading(new THREE.MeshLambertMaterial(), '#D4512A', [0, 7, 0]);
  const key = m.customProgramCacheKey();
  const lit = compile(m);
  assert.equal(lit.uniforms.uLeaf, SEASON.uLeaf, 'the shared value, not a copy');
  assert.equal(lit.uniforms.uFall, SEASON.uFall);
  assert.deepEqual(lit.uniforms.uCrown.value.toArray(), [0, 7, 0]);
  assert.match(lit.vertexShader, /transformed = mix\( uCrown, transformed/);
  assert.match(lit.fragmentShader, /mix\( c, uAutumn, uFall \* 0\.9 \)/);
  assert.match(lit.fragmentShader, /uSnow/, 'snow stays');
  setSeason({ uLeaf: 0, uFall: 1 });
  assert.equal(m.customProgramCacheKey(), key, 'a day change needs no new program');

  assert.ok(setVertexShaded(m, true));
  const low = compile(m);
  assert.match(low.vertexShader, /#define VL_LEAF/);
  assert.match(low.vertexShader, /#define VL_SNOW/);
  assert.equal(low.uniforms.uAutumn, m.userData.autumn);
  assert.equal(m.customProgramCacheKey(), 'vertex-shaded-leaf');
  setVertexShaded(m, false);
  assert.equal(m.customProgramCacheKey(), key, 'leaving Low gives the crown its own shading back');
  setSeason({ uLeaf: 1, uFall: 0 });
});

test('flowers shrink away out of bloom; model crowns turn about their own centre', () => {
  const f = bloomShading(new THREE.MeshLambertMaterial());
  assert.match(compile(f).vertexShader, /transformed \*= uBloom;/);
  setVertexShaded(f, true);
  const low = compile(f);
  assert.match(low.vertexShader, /#define VL_BLOOM/);
  assert.equal(low.uniforms.uBloom, SEASON.uBloom);

  const oak = modelTemplate('vegOak').meshes.find((x) => x.material.userData.autumn);
  assert.ok(oak, 'the oak has a turning crown');
  assert.ok(oak.material.userData.crown.value.y > 5, 'its centre is up in the crown');
  assert.ok(!modelTemplate('vegSpruce').meshes.some((x) => x.material.userData.autumn), 'conifers stay green');
});
