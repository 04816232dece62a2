// Dust where a thing lands or is shoved: a ring that spreads and fades on the
// ground, and soft puffs thrown outward that slow, sink, grow and fade. The
// figures are pure functions; DustLayer draws them on the core's frame loop
// with one ring mesh per burst and one point cloud for every puff.
import * as THREE from 'three';
import { warmShaders } from './warm.js';

export const RING_S = 0.6;
const RING_FROM = 0.7;
const RING_TO = 1.5;
const RING_OPACITY = 0.55;
const PUFF_OPACITY = 0.7;
const PUFF_GROW = 2.6;
const PUFF_SIZE = 0.5;
const SINK = 0.6;
const SLOW = 3;
const MAX_PUFFS = 320;
const MAX_RINGS = 12;
const COLOUR = 0xcdb894;

export const puffCount = (radius) => Math.round(8 + 4 * Math.max(0, radius));

// The ring at t seconds: {scale (its radius in metres), opacity}, or null
// once it is gone.
export function ringAt(t, radius) {
  if (t < 0 || t >= RING_S) return null;
  const k = t / RING_S;
  return { scale: 0.7 * radius * (RING_FROM + (RING_TO - RING_FROM) * k), opacity: RING_OPACITY * (1 - k) };
}

// One puff's start: a direction, speeds and a life, from a random source.
export function makePuff(radius, random = Math.random) {
  const rand = (a, b) => a + (b - a) * random();
  const angle = rand(0, Math.PI * 2);
  return {
    ux: Math.cos(angle), uz: Math.sin(angle), from: 0.45 * radius,
    speed: rand(0.8, 2), up: rand(0.5, 1.1), life: rand(0.7, 1.1),
  };
}

// Where a puff is t seconds after the burst, relative to the burst's centre
// on the ground: {x, y, z, size, opacity}, or null once it has faded. Speeds
// slow by e^(-3t); it sinks at 0.6 m/s² and never goes under the ground.
export function puffAt(p, t) {
  if (t < 0 || t >= p.life) return null;
  const travel = (1 - Math.exp(-SLOW * t)) / SLOW;
  const out = p.from + p.speed * travel;
  const k = t / p.life;
  return {
    x: p.ux * out,
    y: Math.max(0.05, 0.1 + p.up * travel - 0.5 * SINK * t * t),
    z: p.uz * out,
    size: PUFF_SIZE * (1 + (PUFF_GROW - 1) * k),
    opacity: PUFF_OPACITY * (1 - k),
  };
}

const VERTEX = `
attribute float size;
attribute float alpha;
uniform float scale;
varying float vAlpha;
void main() {
  vAlpha = alpha;
  vec4 mv = modelViewMatrix * vec4( position, 1.0 );
  gl_PointSize = size * scale / max( -mv.z, 0.1 );
  gl_Position = projectionMatrix * mv;
}`;

const FRAGMENT = `
uniform vec3 colour;
varying float vAlpha;
void main() {
  float d = length( gl_PointCoord - vec2( 0.5 ) );
  float a = vAlpha * ( 1.0 - smoothstep( 0.15, 0.5, d ) );
  if ( a < 0.01 ) discard;
  gl_FragColor = vec4( colour, a );
  #include <tonemapping_fragment>
  #include <colorspace_fragment>
}`;

export class DustLayer {
  constructor(scene, random = Math.random) {
    this.scene = scene;
    this.random = random;
    this.bursts = [];
    const geo = new THREE.BufferGeometry();
    geo.setAttribute('position', new THREE.BufferAttribute(new Float32Array(MAX_PUFFS * 3), 3).setUsage(THREE.DynamicDrawUsage));
    geo.setAttribute('size', new THREE.BufferAttribute(new Float32Array(MAX_PUFFS), 1).setUsage(THREE.DynamicDrawUsage));
    geo.setAttribute('alpha', new THREE.BufferAttribute(new Float32Array(MAX_PUFFS), 1).setUsage(THREE.DynamicDrawUsage));
    geo.setDrawRange(0, 0);
    this.pointMaterial = new THREE.ShaderMaterial({
      vertexShader: VERTEX, fragmentShader: FRAGMENT, transparent: true, depthWrite: false,
      uniforms: { scale: { value: 600 }, colour: { value: new THREE.Color(COLOUR) } },
    });
    this.points = new THREE.Points(geo, this.pointMaterial);
    this.points.frustumCulled = false;
    this.points.visible = false;
    this.points.renderOrder = 6;
    this.points.name = 'dust';
    this.ringGeometry = new THREE.RingGeometry(0.82, 1, 40).rotateX(-Math.PI / 2);
    this.ringMaterial = new THREE.MeshBasicMaterial({ color: COLOUR, transparent: true, depthWrite: false });
    this.rings = [];
    scene.add(this.points);
  }

  // A burst at a point on the ground for a thing of this footprint radius.
  burst(x, y, z, radius = 1) {
    const r = Math.max(0.3, radius);
    const puffs = Array.from({ length: puffCount(r) }, () => makePuff(r, this.random));
    let ring = this.rings.find((m) => !m.visible);
    if (!ring && this.rings.length < MAX_RINGS) {
      // each ring fades on its own, so each has its own material
      ring = new THREE.Mesh(this.ringGeometry, this.ringMaterial.clone());
      ring.renderOrder = 6;
      ring.name = 'dust-ring';
      this.rings.push(ring);
      this.scene.add(ring);
    }
    if (ring) ring.visible = false;
    this.bursts.push({ x, y, z, radius: r, puffs, ring, time: 0 });
  }

  get busy() { return this.bursts.length > 0; }

  // Sizes on screen follow the camera's focal length in pixels.
  setView(camera, heightPx) {
    this.pointMaterial.uniforms.scale.value = heightPx / (2 * Math.tan(((camera.fov / 2) * Math.PI) / 180));
  }

  // Advances every burst by step seconds; answers whether any dust shows.
  tick(step) {
    if (!this.bursts.length) return false;
    const geo = this.points.geometry;
    const pos = geo.attributes.position.array;
    const size = geo.attributes.size.array;
    const alpha = geo.attributes.alpha.array;
    let n = 0;
    this.bursts = this.bursts.filter((b) => {
      b.time += step;
      let live = false;
      const ring = ringAt(b.time, b.radius);
      if (b.ring) {
        b.ring.visible = Boolean(ring);
        if (ring) {
          b.ring.position.set(b.x, b.y + 0.04, b.z);
          b.ring.scale.setScalar(ring.scale);
          b.ring.material.opacity = ring.opacity;
          live = true;
        }
      }
      for (const p of b.puffs) {
        const at = puffAt(p, b.time);
        if (!at || n >= MAX_PUFFS) continue;
        pos[n * 3] = b.x + at.x;
        pos[n * 3 + 1] = b.y + at.y;
        pos[n * 3 + 2] = b.z + at.z;
        size[n] = at.size;
        alpha[n] = at.opacity;
        n++;
        live = true;
      }
      if (!live && b.ring) b.ring.visible = false;
      return live;
    });
    geo.setDrawRange(0, n);
    geo.attributes.position.needsUpdate = true;
    geo.attributes.size.needsUpdate = true;
    geo.attributes.alpha.needsUpdate = true;
    this.points.visible = n > 0;
    return this.bursts.length > 0;
  }

  // Built before the first burst needs them.
  warm(renderer, camera) {
    const probe = new THREE.Group();
    probe.add(new THREE.Points(this.points.geometry, this.pointMaterial), new THREE.Mesh(this.ringGeometry, this.ringMaterial));
    return warmShaders(renderer, probe, camera, this.scene).catch((err) => console.warn('[sim] dust shaders', err));
  }

  stop() {
    this.bursts = [];
    for (const r of this.rings) r.visible = false;
    this.points.visible = false;
    this.points.geometry.setDrawRange(0, 0);
  }

  dispose() {
    this.stop();
    this.points.removeFromParent();
    this.points.geometry.dispose();
    this.pointMaterial.dispose();
    for (const r of this.rings) { r.removeFromParent(); r.material.dispose(); }
    this.ringGeometry.dispose();
    this.ringMaterial.dispose();
  }
}
