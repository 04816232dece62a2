// Marks drawn over the ground: while a thing is placed or carried, the lot's
// 1 m and 5 m grid glows round the pointer and the footprint shows as whole
// 1 m tiles (green where clear, red where it would land on something) with
// its exact outline; and a survey grid over the whole land (10, 50, 250 and
// 1,000 m lines) for the tour's opening and, outside the lot, the plain look.
// The marks are a second, see-through pass over the ground's own triangles:
// while placing only over a patch of them round the pointer, the survey grid
// over all of them. Nothing is drawn while no mark shows.
import * as THREE from 'three';
import { insidePoly, satOverlap, boundsOf, centroid } from '../edit/geometry.js';
import { patchIndex } from './ground.js';

export const MAX_BLOCKERS = 12;
const MAX_TILES = 64;
// Metres the pointer may wander before the patch under it is cut again: a
// partial frame draws again all the patch covers, so it stays small.
const PATCH_SLACK = 1;
const LIFT = 0.03;
const LOW_GLOW = 1;
const TOUCH = 0.02;

// The footprint as whole 1 m tiles of the lot's grid (tiles whose centre it
// covers; the tile under its centre when it covers none): {i0, j0, w, h,
// data} with tile (i0 + i, j0 + j) from (ox + i0 + i, oz + j0 + j) and data
// row by row, 0 outside, 1 clear, 2 where one of the blockers lies.
export function footprintTiles(poly, blockers = [], ox = 0, oz = 0) {
  const b = boundsOf(poly);
  const i0 = Math.floor(b.minX - ox);
  const j0 = Math.floor(b.minZ - oz);
  const w = Math.min(MAX_TILES, Math.max(1, Math.ceil(b.maxX - ox) - i0));
  const h = Math.min(MAX_TILES, Math.max(1, Math.ceil(b.maxZ - oz) - j0));
  const data = new Uint8Array(w * h);
  const against = blockers.slice(0, MAX_BLOCKERS);
  const mark = (i, j) => {
    const x = ox + i0 + i;
    const z = oz + j0 + j;
    const tile = [[x, z], [x + 1, z], [x + 1, z + 1], [x, z + 1]];
    data[j * w + i] = against.some((q) => (satOverlap(tile, q)?.depth ?? 0) > TOUCH) ? 2 : 1;
  };
  let any = false;
  for (let j = 0; j < h; j++) {
    for (let i = 0; i < w; i++) {
      if (!insidePoly(poly, ox + i0 + i + 0.5, oz + j0 + j + 0.5)) continue;
      mark(i, j);
      any = true;
    }
  }
  if (!any) {
    const [cx, cz] = centroid(poly);
    mark(Math.min(w - 1, Math.floor(cx - ox) - i0), Math.min(h - 1, Math.floor(cz - oz) - j0));
  }
  return { i0, j0, w, h, data };
}

// The cells of an n × n lattice (vertices from -reach to reach) inside the
// square of half r round (x, z): {i0, i1, j0, j1}, cells i0..i1 - 1.
export function latticeRange(n, reach, x, z, r) {
  const d = (2 * reach) / n;
  const at = (v) => Math.max(0, Math.min(n, v));
  return {
    i0: at(Math.floor((x - r + reach) / d)), i1: at(Math.ceil((x + r + reach) / d)),
    j0: at(Math.floor((z - r + reach) / d)), j1: at(Math.ceil((z + r + reach) / d)),
  };
}

const VERTEX = `
uniform float uLift;
varying vec3 vWorld;
#include <fog_pars_vertex>
void main() {
  vec4 wp = modelMatrix * vec4( position, 1.0 );
  wp.y += uLift;
  vWorld = wp.xyz;
  vec4 mvPosition = viewMatrix * wp;
  gl_Position = projectionMatrix * mvPosition;
  #include <fog_vertex>
}`;

const FRAGMENT = `
uniform vec3 uCam;
uniform vec2 uOrigin;
uniform float uHalf;
uniform float uGlow;
uniform vec3 uPointer;
uniform float uTilesOn;
uniform sampler2D uTiles;
uniform vec4 uTileBox;
uniform vec2 uCorners[ 4 ];
uniform vec3 uOutline;
uniform float uSurvey;
uniform float uSurveyOutside;
varying vec3 vWorld;
#include <fog_pars_fragment>

// A line every s metres, about a pixel wide: 1 on it, 0 off it.
float lines( vec2 p, float s, vec2 fw ) {
  vec2 g = abs( fract( p / s - 0.5 ) - 0.5 ) * s / max( fw, vec2( 1e-4 ) );
  return 1.0 - min( min( g.x, g.y ), 1.0 );
}
// Lines s metres apart fade out where they come closer than a few pixels.
float fine( float s, vec2 fw ) { return 1.0 - smoothstep( s / 14.0, s / 5.0, max( fw.x, fw.y ) ); }
float segment( vec2 p, vec2 a, vec2 b ) {
  vec2 ab = b - a;
  float t = clamp( dot( p - a, ab ) / max( dot( ab, ab ), 1e-6 ), 0.0, 1.0 );
  return length( p - a - t * ab );
}
void over( inout vec4 acc, vec3 c, float a ) {
  acc.rgb = c * a + acc.rgb * ( 1.0 - a );
  acc.a = a + acc.a * ( 1.0 - a );
}

void main() {
  vec2 p = vWorld.xz;
  vec2 fw = fwidth( p );
  vec4 acc = vec4( 0.0 );
  if ( uSurvey > 0.0 ) {
    float out_ = uSurveyOutside > 0.5 ? step( uHalf, max( abs( p.x ), abs( p.y ) ) ) : 1.0;
    float a = 0.0;
    a = max( a, 0.22 * lines( p, 10.0, fw ) * fine( 10.0, fw ) );
    a = max( a, 0.36 * lines( p, 50.0, fw ) * fine( 50.0, fw ) );
    a = max( a, 0.5 * lines( p, 250.0, fw ) * fine( 250.0, fw ) );
    a = max( a, 0.62 * lines( p, 1000.0, fw ) * fine( 1000.0, fw ) );
    over( acc, vec3( 0.93, 0.95, 1.0 ), a * uSurvey * out_ );
  }
  if ( uGlow > 0.0 && max( abs( p.x ), abs( p.y ) ) <= uHalf ) {
    float d = length( p - uPointer.xy );
    float around = 1.0 - smoothstep( 0.55 * uPointer.z, uPointer.z, d );
    float cam = 1.0 - smoothstep( 70.0, 260.0, distance( vWorld, uCam ) );
    vec2 q = p - uOrigin;
    float a = max( 0.3 * lines( q, 1.0, fw ) * fine( 1.0, fw ), 0.55 * lines( q, 5.0, fw ) * fine( 5.0, fw ) );
    over( acc, vec3( 1.0 ), a * around * cam * uGlow );
  }
  if ( uTilesOn > 0.0 ) {
    vec2 t = floor( p - uOrigin ) - uTileBox.xy;
    if ( t.x >= 0.0 && t.y >= 0.0 && t.x < uTileBox.z && t.y < uTileBox.w ) {
      float s = texture2D( uTiles, ( t + 0.5 ) / uTileBox.zw ).r;
      if ( s > 0.2 ) {
        vec3 c = s > 0.75 ? vec3( 0.9, 0.27, 0.2 ) : vec3( 0.3, 0.8, 0.4 );
        vec2 e = abs( fract( p - uOrigin ) - 0.5 );
        float edge = smoothstep( 0.44, 0.5, max( e.x, e.y ) );
        over( acc, c, 0.34 + 0.3 * edge );
      }
    }
    float d = 1e9;
    for ( int i = 0; i < 4; i ++ ) d = min( d, segment( p, uCorners[ i ], uCorners[ ( i + 1 ) % 4 ] ) );
    float px = max( max( fw.x, fw.y ), 1e-4 );
    over( acc, uOutline, 0.95 * ( 1.0 - smoothstep( 1.0, 2.2, d / px ) ) );
  }
  if ( acc.a <= 0.003 ) discard;
  float fade = 1.0;
  #ifdef USE_FOG
    #ifdef FOG_EXP2
      fade = exp( - fogDensity * fogDensity * vFogDepth * vFogDepth );
    #else
      fade = 1.0 - smoothstep( fogNear, fogFar, vFogDepth );
    #endif
  #endif
  gl_FragColor = vec4( acc.rgb / acc.a, acc.a * fade );
}`;

export function marksMaterial() {
  const tiles = new THREE.DataTexture(new Uint8Array(1), 1, 1, THREE.RedFormat);
  tiles.magFilter = THREE.NearestFilter;
  tiles.minFilter = THREE.NearestFilter;
  tiles.needsUpdate = true;
  return new THREE.ShaderMaterial({
    uniforms: THREE.UniformsUtils.merge([THREE.UniformsLib.fog, {
      uLift: { value: LIFT }, uCam: { value: new THREE.Vector3() }, uOrigin: { value: new THREE.Vector2() }, uHalf: { value: 0 },
      uGlow: { value: 0 }, uPointer: { value: new THREE.Vector3() }, uTilesOn: { value: 0 }, uTiles: { value: tiles },
      uTileBox: { value: new THREE.Vector4(0, 0, 1, 1) }, uCorners: { value: [0, 1, 2, 3].map(() => new THREE.Vector2()) },
      uOutline: { value: new THREE.Color() }, uSurvey: { value: 0 }, uSurveyOutside: { value: 0 },
    }]),
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    transparent: true,
    depthWrite: false,
    fog: true,
    polygonOffset: true,
    polygonOffsetFactor: -1,
    polygonOffsetUnits: -4,
  });
}

const FITS = new THREE.Color(0x1f6b2e);
const SITS = new THREE.Color(0xd8402e);

export class GroundMarks {
  constructor(world) {
    this.world = world;
    this.material = marksMaterial();
    this.group = new THREE.Group();
    this.group.name = 'ground-marks';
    this.group.renderOrder = 3;
    world.scene.add(this.group);
    this.patch = null;
    this.whole = [];
    this.survey = 0;
    this.plain = false;
  }

  get u() { return this.material.uniforms; }

  // The lot's grid origin and size, and the camera, for the shader.
  frame() {
    const w = this.world;
    this.u.uHalf.value = w.half;
    this.u.uOrigin.value.set(-w.half, -w.half);
    this.u.uCam.value.copy(w.camera.position);
  }

  // While placing or carrying: poly, the footprint; blockers, the footprints
  // it would land on; at, the pointer (x, z). Glow and tiles follow it.
  showFootprint(poly, blockers, at) {
    const w = this.world;
    this.frame();
    const b = boundsOf(poly);
    const diag = Math.hypot(b.maxX - b.minX, b.maxZ - b.minZ);
    // Software drawing (Low) pays for every pixel a partial frame draws
    // again: there the grid glows only just round the footprint.
    const reach = w.quality === 'low' ? diag / 2 + LOW_GLOW : 7 + diag;
    this.u.uPointer.value.set(at.x, at.z, reach);
    this.u.uGlow.value = w.ground?.contourStep ? 0.5 : 1;
    const t = footprintTiles(poly, blockers, -w.half, -w.half);
    const tex = this.u.uTiles.value;
    const data = t.data.map((v) => (v === 2 ? 255 : v === 1 ? 128 : 0));
    if (tex.image.width !== t.w || tex.image.height !== t.h) {
      tex.dispose();
      this.u.uTiles.value = new THREE.DataTexture(data, t.w, t.h, THREE.RedFormat);
      this.u.uTiles.value.magFilter = THREE.NearestFilter;
      this.u.uTiles.value.minFilter = THREE.NearestFilter;
    } else tex.image.data = data;
    this.u.uTiles.value.needsUpdate = true;
    this.u.uTileBox.value.set(t.i0, t.j0, t.w, t.h);
    poly.slice(0, 4).forEach(([x, z], i) => this.u.uCorners.value[i].set(x, z));
    this.u.uOutline.value.copy(blockers.length ? SITS : FITS);
    this.u.uTilesOn.value = 1;
    this.placePatch(at.x, at.z, reach);
    // Only the patch changed: a partial frame shows it.
    w.liveChanged = true;
  }

  hideFootprint() {
    if (!this.u.uTilesOn.value && !this.patch?.visible) return;
    this.u.uTilesOn.value = 0;
    this.u.uGlow.value = 0;
    if (this.patch) this.patch.visible = false;
    this.world.liveChanged = true;
  }

  // The patch of ground under the pointer the marks are drawn on: the near
  // mesh's own cells on real ground, a square over the flat lot otherwise.
  placePatch(x, z, reach) {
    const w = this.world;
    const near = w.ground?.near ?? null;
    const r = reach + PATCH_SLACK;
    if (!near) {
      // The flat lot's square moves with the pointer.
      if (!this.patch || this.patch.userData.near) this.makePatch(new THREE.PlaneGeometry(1, 1).rotateX(-Math.PI / 2), null);
      this.patch.scale.set(2 * reach, 1, 2 * reach);
      this.patch.position.set(x, 0.012 - LIFT, z);
      this.patch.visible = true;
      return;
    }
    const p = this.patch;
    const fresh = p && p.userData.near === near && p.userData.version === near.geometry.attributes.position.version
      && Math.abs(x - p.userData.x) <= PATCH_SLACK && Math.abs(z - p.userData.z) <= PATCH_SLACK && p.userData.r >= r;
    if (!fresh) {
      const { n, reach: nearReach } = w.ground.lattice;
      const range = latticeRange(n, nearReach, x, z, r);
      const geo = new THREE.BufferGeometry();
      geo.setAttribute('position', near.geometry.attributes.position);
      geo.setIndex(new THREE.BufferAttribute(patchIndex(n, range), 1));
      // The shared positions span the whole near mesh: the bounds are the patch's own.
      const d = (2 * nearReach) / n;
      const box = new THREE.Box3(
        new THREE.Vector3(-nearReach + range.i0 * d, -Infinity, -nearReach + range.j0 * d),
        new THREE.Vector3(-nearReach + range.i1 * d, Infinity, -nearReach + range.j1 * d),
      );
      const ys = near.geometry.boundingBox ?? (near.geometry.computeBoundingBox(), near.geometry.boundingBox);
      box.min.y = ys.min.y;
      box.max.y = ys.max.y + LIFT;
      geo.boundingBox = box;
      geo.boundingSphere = box.getBoundingSphere(new THREE.Sphere());
      this.makePatch(geo, near);
      Object.assign(this.patch.userData, { x, z, r, version: near.geometry.attributes.position.version });
    }
    this.patch.visible = true;
  }

  makePatch(geo, near) {
    if (this.patch) {
      // The near mesh's positions are shared: only the patch's own index goes.
      if (this.patch.userData.near) this.patch.geometry.deleteAttribute('position');
      this.patch.geometry.dispose();
      this.patch.removeFromParent();
    }
    this.patch = new THREE.Mesh(geo, this.material);
    this.patch.name = 'ground-marks-patch';
    this.patch.renderOrder = 3;
    this.patch.userData.near = near;
    this.group.add(this.patch);
  }

  // The survey grid over all the land, 0 (none) to 1; the plain look shows it
  // outside the lot.
  setSurvey(strength) {
    this.survey = Math.max(0, Math.min(1, Number(strength) || 0));
    this.applySurvey();
  }

  setPlain(on) {
    this.plain = Boolean(on);
    this.applySurvey();
  }

  // The whole ground carries the survey grid; rebuilt with the ground.
  applySurvey() {
    const w = this.world;
    const k = this.survey > 0 ? this.survey : this.plain ? 0.8 : 0;
    this.u.uSurvey.value = k;
    this.u.uSurveyOutside.value = this.survey > 0 ? 0 : 1;
    this.frame();
    const meshes = k > 0 ? (w.ground?.surfaces() ?? []) : [];
    const same = meshes.length === this.whole.length && meshes.every((m, i) => this.whole[i].userData.of === m);
    if (!same) {
      for (const o of this.whole) o.removeFromParent();
      this.whole = meshes.map((m) => {
        const o = new THREE.Mesh(m.geometry, this.material);
        o.name = 'ground-marks-survey';
        o.renderOrder = 3;
        o.userData.of = m;
        this.group.add(o);
        return o;
      });
    }
    w.changed = true;
  }

  // Each frame the camera's place feeds the glow's fade.
  beforeRender() {
    if (this.u.uGlow.value > 0 || this.u.uSurvey.value > 0) this.u.uCam.value.copy(this.world.camera.position);
  }

  dispose() {
    this.makePatch(new THREE.BufferGeometry(), null);
    this.patch.geometry.dispose();
    this.patch.removeFromParent();
    for (const o of this.whole) o.removeFromParent();
    this.u.uTiles.value.dispose();
    this.material.dispose();
    this.group.removeFromParent();
  }
}
