// The landscape's ground cover: instanced grass blades and flowers in two
// rings round the lot, placed by a fixed pseudo-random sequence so the same
// site always grows the same grass.
import * as THREE from 'three';
import { seeded } from './kit.js';
import { SEASON, bloomShading } from './season.js';

// Grass kinds: base and tip colours, blade heights [min, max] in metres,
// density (blades per m² before the site's own) and flower colours.
export const GRASS = Object.freeze({
  meadow: { base: '#4E7A34', tip: '#9DBE5A', height: [0.12, 0.34], density: 1, flowers: ['#F2E35A', '#FFFFFF', '#B98ADF'] },
  prairie: { base: '#6B7F3A', tip: '#C9B870', height: [0.2, 0.55], density: 1, flowers: ['#E9B53A', '#7C5CC4'] },
  lush: { base: '#3F7A32', tip: '#86B85A', height: [0.1, 0.3], density: 1.2, flowers: ['#F5F5F0', '#F2D14A'] },
  dry: { base: '#8A8A55', tip: '#C8B77A', height: [0.08, 0.25], density: 0.45, flowers: [] },
  rocky: { base: '#6E7A48', tip: '#AFA968', height: [0.06, 0.2], density: 0.6, flowers: ['#E9C84A'] },
  tundra: { base: '#6B7450', tip: '#A2A27A', height: [0.04, 0.12], density: 0.7, flowers: ['#F5F5F0'] },
  tropical: { base: '#2F7A3A', tip: '#76B85A', height: [0.12, 0.35], density: 1.3, flowers: ['#E2487A', '#F2A33A'] },
});

const KIND_OF = {
  rocky: 'meadow', basin: 'dry', canyon: 'dry', desert: 'dry', pnw: 'lush', chaparral: 'dry', prairie: 'prairie',
  northwoods: 'meadow', appalachian: 'lush', piedmont: 'meadow', newengland: 'meadow', atlantic: 'meadow', gulf: 'lush',
  florida: 'tropical', boreal: 'meadow', tundra: 'tundra', hawaii: 'tropical', smalltown: 'meadow', urban: 'meadow',
};

export const MAX_BLADES = 130000;

// The grass kind of a landscape; canyon, desert and basin sites whose known
// land cover is greener than 45% get the rocky grass.
export function grassKind(landscape, site = {}) {
  if (['canyon', 'desert', 'basin'].includes(landscape) && Number.isFinite(site.greenShare) && site.greenShare > 0.45) return GRASS.rocky;
  return GRASS[KIND_OF[landscape] ?? 'meadow'];
}

// A smooth value noise in -1..1 for the patchiness.
function noise(seed) {
  const r = seeded(seed);
  const grid = Array.from({ length: 64 * 64 }, () => r() * 2 - 1);
  const at = (i, j) => grid[((i & 63) * 64) + (j & 63)];
  return (x, z) => {
    const fx = x / 9, fz = z / 9;
    const i = Math.floor(fx), j = Math.floor(fz), u = fx - i, v = fz - j;
    const s = (t) => t * t * (3 - 2 * t);
    const a = at(i, j) + (at(i + 1, j) - at(i, j)) * s(u);
    const b = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * s(u);
    return a + (b - a) * s(v);
  };
}

// Where the blades and flowers go: {blades: [{x, z, turn, h, dry}], flowers:
// [{x, z, colour}]}. Pure, so it is tested without a renderer.
export function placeGrass(landscape, lotHalf, site = {}, level = 1) {
  const kind = grassKind(landscape, site);
  const known = Number.isFinite(site.greenShare);
  const density = known ? 0.25 + 2.1 * site.greenShare : 0.55 * kind.density;
  const rings = [[0, lotHalf + 18, 3.2], [lotHalf + 18, lotHalf + 55, 0.7]];
  const area = ([r0, r1]) => Math.PI * (r1 * r1 - r0 * r0);
  const wanted = rings.map((ring) => area(ring) * density * ring[2] * level);
  const total = wanted.reduce((a, b) => a + b, 0);
  const cap = total > MAX_BLADES ? MAX_BLADES / total : 1;
  const random = seeded(1234567 + 97 * String(landscape).length);
  const n = noise(1234567 + 97 * String(landscape).length);
  const blades = [];
  const flowers = [];
  const sea = site.sea ?? -Infinity;
  for (let r = 0; r < rings.length; r++) {
    const [r0, r1] = rings[r];
    const count = Math.floor(wanted[r] * cap);
    for (let i = 0; i < count; i++) {
      const ang = random() * Math.PI * 2, rad = Math.sqrt(r0 * r0 + random() * (r1 * r1 - r0 * r0));
      const x = Math.cos(ang) * rad, z = Math.sin(ang) * rad;
      const nv = n(x, z);
      const skip = random();
      const turn = random() * Math.PI * 2, hr = random(), tint = random();
      if (nv < -0.55 && skip < 0.8) continue;
      if (site.density && random() > site.density(x, z)) continue;
      if (site.blocked?.(x, z)) continue;
      if (site.slope && site.slope(x, z) > 0.7) continue;
      if (site.heightAt && site.heightAt(x, z) < sea + 0.5) continue;
      const mow = site.mow ? site.mow(x, z) : 1;
      const h = (kind.height[0] + (kind.height[1] - kind.height[0]) * hr) * (0.75 + 0.25 * (nv + 1)) * mow;
      blades.push({ x, z, turn, h, dry: tint < 0.18 });
    }
  }
  if (kind.flowers.length && level > 0.5) {
    const per = Math.floor(blades.length * 0.025);
    for (const colour of kind.flowers) {
      let placed = 0;
      for (let tries = 0; placed < per && tries < per * 20; tries++) {
        const b = blades[Math.floor(random() * blades.length)];
        if (n(b.x, b.z) > 0.25) { flowers.push({ x: b.x + random() * 0.2, z: b.z + random() * 0.2, colour }); placed++; }
      }
    }
  }
  return { kind, blades, flowers };
}

function bladeGeometry(base, tip) {
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute([-0.02, 0, 0, 0.02, 0, 0, 0, 1, 0], 3));
  // The blade's own colours, base to tip, live in its vertices so that they
  // hold whatever shading the material is given (per vertex on Low).
  g.setAttribute('color', new THREE.Float32BufferAttribute([...base.toArray(), ...base.toArray(), ...tip.toArray()], 3));
  g.computeVertexNormals();
  return g;
}

// The ground cover of the scene: build(landscape, lotHalf, site, level) fills
// the group (replacing what was there), clear() empties it, dispose() frees it.
export const GroundCover = {
  group: new THREE.Group(),
  active: false,
  build(landscape, lotHalf, site = {}, level = 1) {
    this.clear();
    const { kind, blades, flowers } = placeGrass(landscape, lotHalf, site, level);
    if (!blades.length) return this.group;
    const base = new THREE.Color(kind.base), tip = new THREE.Color(kind.tip);
    const material = new THREE.MeshLambertMaterial({ color: 0xffffff, side: THREE.DoubleSide });
    material.onBeforeCompile = (shader) => {
      shader.uniforms.uDry = SEASON.uDry;
      shader.uniforms.uDryColour = SEASON.uDryColour;
      shader.fragmentShader = shader.fragmentShader
        .replace('#include <common>', '#include <common>\nuniform float uDry; uniform vec3 uDryColour;')
        .replace('#include <color_fragment>', '#include <color_fragment>\ndiffuseColor.rgb = mix(diffuseColor.rgb, uDryColour, uDry);');
    };
    material.vertexColors = true;
    const mesh = new THREE.InstancedMesh(bladeGeometry(base, tip), material, blades.length);
    const m = new THREE.Matrix4(), q = new THREE.Quaternion(), up = new THREE.Vector3(0, 1, 0);
    const c = new THREE.Color();
    // Dry blades are tinted half way toward the dry colour from the blade's middle.
    const mid = base.clone().lerp(tip, 0.5);
    const dry = SEASON.uDryColour.value;
    const dryTint = new THREE.Color(...[0, 1, 2].map((k) => 0.5 + 0.5 * (dry.toArray()[k] / Math.max(0.05, mid.toArray()[k]))));
    for (let i = 0; i < blades.length; i++) {
      const b = blades[i];
      const y = site.heightAt ? site.heightAt(b.x, b.z) : 0;
      m.compose(new THREE.Vector3(b.x, y, b.z), q.setFromAxisAngle(up, b.turn), new THREE.Vector3(1, b.h, 1));
      mesh.setMatrixAt(i, m);
      mesh.setColorAt(i, b.dry ? dryTint : c.setRGB(1, 1, 1));
    }
    mesh.receiveShadow = true;
    mesh.name = 'grass';
    this.group.add(mesh);
    if (flowers.length) {
      const fm = new THREE.InstancedMesh(new THREE.SphereGeometry(0.035, 5, 3), bloomShading(new THREE.MeshLambertMaterial()), flowers.length);
      for (let i = 0; i < flowers.length; i++) {
        const f = flowers[i];
        const y = (site.heightAt ? site.heightAt(f.x, f.z) : 0) + 0.18;
        fm.setMatrixAt(i, m.makeTranslation(f.x, y, f.z));
        fm.setColorAt(i, c.set(f.colour));
      }
      fm.receiveShadow = true;
      fm.name = 'flowers';
      this.group.add(fm);
    }
    this.active = true;
    return this.group;
  },
  clear() {
    for (const o of [...this.group.children]) {
      o.removeFromParent();
      o.geometry.dispose();
      o.material.dispose();
      o.dispose?.();
    }
    this.active = false;
  },
  dispose() {
    this.clear();
    this.group.removeFromParent();
  },
};
