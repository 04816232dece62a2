// The simulator's 3D stage: renderer, orbit camera, sky and lights, the lot and
// the procedural landscape around it.
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { biomeOf, DEFAULT_BIOME } from './biomes.js';
import { lightAt, dayOfYear } from './sun.js';
import { QUALITY } from './quality.js';
import { lotGrid, onProperty, boundaryOf, stakesOf } from './lot.js';
import { ContextLayer } from './context.js';
import { createSky } from './sky.js';
import { Landscape } from './landscape.js';
import { setVertexShaded, TONE_CURVE } from './shading.js';
import { setSeason as setSeasonLook, seasonShading } from '../models/season.js';
import { seasonAt } from '../seasons/season.js';
import { CoverLayer } from './cover.js';
import { GroundLayer } from './ground.js';
import { GroundMarks } from './marks.js';
import { pointInRing } from '../lot/outline.js';
import { FULL, LiveRects, outsideRect } from './partial.js';

// colour × exposure / (1 + colour × 0.15)
THREE.ShaderChunk.tonemapping_pars_fragment = THREE.ShaderChunk.tonemapping_pars_fragment.replace(
  'vec3 CustomToneMapping( vec3 color ) { return color; }',
  `vec3 CustomToneMapping( vec3 color ) { ${TONE_CURVE} }`,
);

const ACCENT = 0xe0863a;
const v3 = (a) => new THREE.Vector3(a[0], a[1], a[2]);

export class SimWorld {
  constructor(host, landscape = DEFAULT_BIOME, quality = 'high') {
    this.host = host;
    this.quality = QUALITY[quality] ? quality : 'high';
    this.q = QUALITY[this.quality];
    this.biome = biomeOf(landscape);
    this.acres = 1;
    this.time = 12.5;
    this.doy = dayOfYear();
    this.doyFixed = false;
    this.lat = 37;
    this.terrain = null;
    this.context = null;
    this.landcover = null;
    this.treeMix = null;
    this.brushCleared = 0;
    this.onLot = null;
    this.cinema = false;
    this.changed = true;

    const canvas = document.createElement('canvas');
    canvas.className = 'sim-canvas';
    host.appendChild(canvas);
    // Without shadows the canvas keeps its pixels, so a frame in which only a
    // few objects moved can be drawn again where they are (renderLive).
    this.keepsPixels = !this.q.shadows;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: this.q.antialias, preserveDrawingBuffer: this.keepsPixels, powerPreference: 'high-performance' });
    this.liveRects = new LiveRects();
    this.antialias = this.q.antialias;
    this.renderer.outputColorSpace = THREE.SRGBColorSpace;
    this.renderer.toneMapping = THREE.CustomToneMapping;
    this.renderer.toneMappingExposure = 1;
    // The shadow maps are drawn again only when what casts or catches shadows
    // changed, never for a camera move alone (see shadowsChanged).
    this.renderer.shadowMap.autoUpdate = false;
    this.shadowsDirty = true;

    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(38, 1, 0.2, 6000);
    this.camera.position.set(22, 17, 26);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.target.set(0, 0.5, 0);
    this.controls.enableDamping = true;
    this.controls.dampingFactor = 0.08;
    this.controls.maxPolarAngle = (86 * Math.PI) / 180;
    this.controls.minDistance = 3;
    this.controls.screenSpacePanning = false;
    this.controls.addEventListener('change', () => { this.changed = true; });
    this.controls.update();

    this.sky = createSky();
    this.scene.add(this.sky);
    this.sun = new THREE.DirectionalLight(0xffffff, 2);
    this.sun.shadow.bias = -0.0004;
    this.sun.shadow.normalBias = 0.03;
    this.scene.add(this.sun, this.sun.target);
    this.applyShadowSettings();
    this.hemi = new THREE.HemisphereLight(0xffffff, 0x444444, 1);
    this.nightAmbient = new THREE.AmbientLight(0x2a3350, 0.25);
    this.scene.add(this.hemi, this.nightAmbient);
    this.scene.fog = new THREE.FogExp2(0xcccccc, 0.0011);
    this.lamps = [];
    for (let i = 0; i < 6; i++) {
      const l = new THREE.PointLight(0xffc98a, 0, 14, 1.6);
      l.visible = false;
      this.lamps.push(l);
      this.scene.add(l);
    }
    // the scene's only lights, on the layer drawn over the still image too
    for (const l of [this.sun, this.hemi, this.nightAmbient, ...this.lamps]) l.layers.enable(OVER_LAYER);

    this.items = new THREE.Group();
    this.items.name = 'items';
    this.scene.add(this.items);
    this.material = new THREE.MeshLambertMaterial({ color: 0xcfc6b4 });
    this.ghostMaterial = new THREE.MeshLambertMaterial({ color: ACCENT, transparent: true, opacity: 0.45, depthWrite: false });
    this.shadowCentre = new THREE.Vector3();
    this.shadowRadius = 16;
    this.lotGroup = null;
    this.land = null;

    this.buildLot();
    this.buildLandscape();
    this.ground = new GroundLayer(this);
    this.marks = new GroundMarks(this);
    this.cover = new CoverLayer(this);
    this.onPlants = () => this.cover.refresh();
    this.contextLayer = new ContextLayer(this);
    this.onContext = (context) => this.contextLayer.draw(context);
    this.setTime(12.5);
    this.resize();
  }

  get half() { return lotGrid(this.acres).half; }
  get veg() { return this.land; }
  get vegAll() { return this.land?.crowns() ?? []; }

  applyShadowSettings() {
    const r = this.renderer;
    this.shadowsDirty = true;
    r.setPixelRatio(Math.min(globalThis.devicePixelRatio || 1, this.q.pixelCap));
    r.shadowMap.enabled = this.q.shadows;
    r.shadowMap.type = this.q.softShadows ? THREE.PCFSoftShadowMap : THREE.PCFShadowMap;
    if (this.sun) {
      this.sun.castShadow = this.q.shadows;
      const size = this.q.shadowMap || 1024;
      if (this.sun.shadow.mapSize.x !== size) {
        this.sun.shadow.mapSize.set(size, size);
        this.sun.shadow.map?.dispose();
        this.sun.shadow.map = null;
      }
    }
  }

  // Lawn, grid, boundary and corner stakes of a square lot.
  buildLot() {
    if (this.lotGroup) disposeTree(this.lotGroup);
    const { side, half, step, major } = lotGrid(this.acres);
    const g = new THREE.Group();
    g.name = 'lot';
    const lawnGeo = new THREE.PlaneGeometry(side, side);
    lawnGeo.rotateX(-Math.PI / 2);
    const lawn = new THREE.Mesh(lawnGeo, seasonShading(new THREE.MeshLambertMaterial({ color: this.biome.lot })));
    lawn.position.y = 0.006;
    lawn.receiveShadow = true;
    lawn.name = 'lawn';
    g.add(lawn);
    const minor = [];
    const majors = [];
    for (let v = -half + step; v < half - 1e-6; v += step) {
      const list = Math.abs(Math.round((v + half) / major) * major - (v + half)) < 1e-6 ? majors : minor;
      list.push(v, 0.012, -half, v, 0.012, half, -half, 0.012, v, half, 0.012, v);
    }
    const lines = (pts, opacity) => {
      const geo = new THREE.BufferGeometry();
      geo.setAttribute('position', new THREE.Float32BufferAttribute(pts, 3));
      return new THREE.LineSegments(geo, new THREE.LineBasicMaterial({ color: 0xffffff, transparent: true, opacity, depthWrite: false }));
    };
    this.gridLines = [lines(minor, 0.09), lines(majors, 0.2)];
    const outline = this.context?.outline ?? null;
    this.lotOutline = outline;
    const b = boundaryOf(half, outline);
    const edge = lines(b.flatMap((p, i) => { const q = b[(i + 1) % b.length]; return [p[0], 0.02, p[1], q[0], 0.02, q[1]]; }), outline ? 0.85 : 0.75);
    edge.material.color.set(ACCENT);
    this.boundary = edge;
    g.add(...this.gridLines, edge);
    const postGeo = new THREE.BoxGeometry(0.12, 0.9, 0.12).translate(0, 0.45, 0);
    const flagGeo = new THREE.PlaneGeometry(0.3, 0.18).translate(0.15, 0.8, 0);
    const postMat = new THREE.MeshLambertMaterial({ color: 0xd8cbb0 });
    const flagMat = new THREE.MeshLambertMaterial({ color: ACCENT, side: THREE.DoubleSide });
    this.stakes = [];
    for (const [x, z] of stakesOf(half, outline)) {
      const post = new THREE.Mesh(postGeo, postMat);
      post.add(new THREE.Mesh(flagGeo, flagMat));
      post.position.set(x, this.heightAt(x, z), z);
      post.castShadow = true;
      this.stakes.push(post);
      g.add(post);
    }
    this.lotGroup = g;
    this.scene.add(g);
    this.shadowsDirty = true;
    this.controls.maxDistance = Math.max(60, 2.6 * half + 40);
    this.sun.shadow.camera.far = 800;
    this.ground?.rebuild();
    this.changed = true;
    this.onLot?.();
  }

  buildLandscape() {
    this.land?.dispose();
    this.land = new Landscape(this.biome, this.half, this.q, { terrain: this.terrain });
    this.scene.add(this.land.group);
    this.shadowsDirty = true;
    this.cover?.refresh();
    this.applyFloraVisibility();
    this.applyLight();
    this.changed = true;
  }

  setAcres(acres) {
    if (acres === this.acres) return;
    this.acres = acres;
    this.buildLot();
    this.buildLandscape();
  }

  setBiome(id, rebuild = true) {
    const b = biomeOf(id);
    if (b === this.biome && !rebuild) return;
    const changed = b !== this.biome;
    this.biome = b;
    if (changed) this.applySeasonLook();
    if (changed || rebuild) {
      this.lotGroup.getObjectByName('lawn').material.color.set(b.lot);
      this.buildLandscape();
      this.ground?.rebuild();
    }
  }

  setTime(hour) {
    this.time = Math.min(24, Math.max(0, Number(hour) || 0));
    this.applyLight();
  }

  // Day of the year and latitude; a fixed day stays until released with null.
  setSeason(doy, lat) {
    if (Number.isFinite(lat)) this.lat = lat;
    if (Number.isFinite(doy)) {
      this.doy = Math.min(366, Math.max(1, Math.round(doy)));
      this.doyFixed = true;
    } else {
      this.doy = dayOfYear();
      this.doyFixed = false;
    }
    this.applySeasonLook();
    this.applyLight();
  }

  // Snow, dry grass, leaf and bloom of the day (from `climate`, the county's
  // record), through the shared season values, so the scene recolours
  // without a rebuild.
  applySeasonLook() {
    const s = seasonAt(this.doy ?? dayOfYear(), this.lat ?? 37, this.climate ?? {}, this.biome?.id ?? '');
    // A tour-media capture may force the snow.
    if (Number.isFinite(this.forcedSnow)) s.snow = this.forcedSnow;
    this.season = s;
    setSeasonLook({ uLeaf: s.leaf, uFall: s.fall, uFresh: s.fresh, uDry: s.dry, uSnow: s.snow, uBloom: s.bloom });
    this.changed = true;
  }

  applyLight() {
    const li = lightAt(this.time, this.doy, this.lat);
    const b = this.biome;
    this.li = li;
    const top = new THREE.Color(...li.skyTop).multiplyScalar(b.skyTop);
    const hor = new THREE.Color(...li.horizon).multiplyScalar(b.skyHor);
    hor.lerp(new THREE.Color(b.hazeTint), b.hazeMix * li.day);
    const u = this.sky.material.uniforms;
    u.top.value.copy(top);
    u.horizon.value.copy(hor);
    u.sunDir.value.copy(v3(li.sun.dir));
    u.moonDir.value.copy(v3(li.moon.dir));
    u.sunColor.value.setRGB(...li.color);
    u.night.value = li.night;
    this.scene.fog.color.copy(hor);
    this.renderer.setClearColor(hor);
    this.scene.fog.density = 0.0011 * b.haze * (this.terrain ? 0.14 : 1);
    this.sun.color.setRGB(...li.color);
    this.sun.intensity = li.strength * Math.PI * 0.82;
    this.hemi.color.copy(top);
    this.hemi.groundColor.set(b.ground).multiplyScalar(0.6);
    this.hemi.intensity = li.ambient * Math.PI * 1.15;
    this.nightAmbient.intensity = 0.25 * li.night + 0.05;
    this.placeSun();
    this.changed = true;
  }

  placeSun() {
    const k = this.li?.key ?? [0, 1, 0];
    const c = this.shadowCentre;
    const r = this.shadowRadius;
    this.sun.position.set(c.x + k[0] * 300, c.y + k[1] * 300, c.z + k[2] * 300);
    this.sun.target.position.copy(c);
    const cam = this.sun.shadow.camera;
    cam.left = -r; cam.right = r; cam.top = r; cam.bottom = -r;
    cam.near = Math.max(0.5, 300 - 2 * r);
    cam.far = 300 + 2 * r;
    cam.updateProjectionMatrix();
  }

  // The shadow fits the placed things: a box, or the default at the origin.
  fitShadow(box) {
    if (box && !box.isEmpty()) {
      const s = box.getBoundingSphere(new THREE.Sphere());
      this.shadowCentre.copy(s.center).setY(0);
      this.shadowRadius = Math.max(12, s.radius + 4);
    } else {
      this.shadowCentre.set(0, 0, 0);
      this.shadowRadius = 16;
    }
    this.placeSun();
    this.changed = true;
  }

  setQuality(level) {
    if (!QUALITY[level] || level === this.quality) return;
    const before = this.q;
    this.quality = level;
    this.q = QUALITY[level];
    this.applyShadowSettings();
    if (before.near !== this.q.near || (before === QUALITY.low) !== (level === 'low')) this.ground.rebuild();
    if (before.near !== this.q.near || before.far !== this.q.far || before.shadows !== this.q.shadows) this.buildLandscape();
    else if ((before === QUALITY.low) !== (level === 'low')) this.refreshPlants();
    if ((before === QUALITY.low) !== (level === 'low')) this.refreshContext();
    this.scene.traverse((o) => {
      for (const m of materialsOf(o)) {
        setVertexShaded(m, level === 'low');
        m.needsUpdate = true;
      }
    });
    this.changed = true;
  }

  // On Low every Lambert surface is shaded per vertex, the placed things' too,
  // whenever they were added.
  applyShading() {
    if (this.quality !== 'low') return;
    this.scene.traverse((o) => { for (const m of materialsOf(o)) setVertexShaded(m, true); });
  }

  // Street lamps follow the light fittings nearest the orbit target.
  updateLamps(objects = []) {
    const on = this.li?.lampOn ?? 0;
    const fittings = on > 0.01 ? [...objects, ...(this.contextLayer?.lamps ?? [])].filter((o) => o.userData?.lampIntensity > 0) : [];
    const taken = new Set();
    const target = this.controls.target;
    this.lamps.forEach((lamp, i) => {
      if (i >= this.q.lamps) { lamp.visible = false; return; }
      let best = null;
      let bestD = Infinity;
      for (const f of fittings) {
        if (taken.has(f)) continue;
        const d = f.getWorldPosition(new THREE.Vector3()).distanceTo(target);
        if (d < bestD) { bestD = d; best = f; }
      }
      if (!best) { lamp.visible = false; lamp.intensity = 0; return; }
      taken.add(best);
      best.getWorldPosition(lamp.position);
      lamp.intensity = best.userData.lampIntensity * on * Math.PI * 0.9;
      lamp.visible = true;
    });
  }

  resize() {
    const w = Math.max(1, this.host.clientWidth);
    const h = Math.max(1, this.host.clientHeight);
    this.renderer.setSize(w, h, false);
    this.renderer.domElement.style.width = '100%';
    this.renderer.domElement.style.height = '100%';
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    this.changed = true;
  }

  setCinema(on) {
    this.cinema = Boolean(on);
    this.controls.maxPolarAngle = on ? Math.PI : (86 * Math.PI) / 180;
    this.controls.minDistance = on ? 0.1 : 3;
    this.controls.maxDistance = on ? Infinity : Math.max(60, 2.6 * this.half + 40);
    for (const o of [...this.gridLines, this.boundary, ...this.stakes]) o.visible = !on;
    this.ground?.applyLot();
    this.shadowsDirty = true;
    this.changed = true;
  }

  // ---- the lot's surroundings ----
  // The neighbourhood, land cover, measured plants and tree mix are given by
  // the lot-context module and drawn by it through these hooks; while the
  // scenery is held (the tour), changes are kept and applied once on release.

  holdScenery(on) {
    this.held = on ? (this.held ?? {}) : null;
    if (!on && this.pendingScenery) {
      const p = this.pendingScenery;
      this.pendingScenery = null;
      for (const [k, v] of Object.entries(p)) this[k](...v);
    }
  }

  deferred(name, args) {
    if (!this.held) return false;
    this.pendingScenery = { ...(this.pendingScenery ?? {}), [name]: args };
    return true;
  }

  setContext(context) {
    if (this.deferred('setContext', [context])) return;
    this.context = context ?? null;
    this.refreshContext();
  }

  refreshContext() {
    // A parcel outline that came or went redraws the lot's boundary.
    if ((this.context?.outline ?? null) !== this.lotOutline) this.buildLot();
    this.onContext?.(this.context);
    this.shadowsDirty = true;
    this.changed = true;
  }

  setLandCover(near, wide) {
    if (this.deferred('setLandCover', [near, wide])) return;
    this.landcover = near ? { near, wide: wide ?? null } : null;
    if (this.terrain) this.ground.rebuild();
    this.refreshPlants();
  }

  setPlants(plants) {
    if (this.deferred('setPlants', [plants])) return;
    this.plants = plants ?? null;
    // The photo's paved map colours the ground.
    this.ground.recolour();
    this.refreshPlants();
  }

  setTreeMix(mix) {
    if (this.deferred('setTreeMix', [mix])) return;
    this.treeMix = mix ?? null;
    this.refreshPlants();
  }

  refreshPlants() { this.onPlants?.(); this.applyFloraVisibility(); }

  // The aerial photo ({url, half}) shown on the ground in the photo look; null: none.
  setAerial(photo) {
    if (this.deferred('setAerial', [photo])) return;
    this.aerial = photo ?? null;
    this.cover.setAerial(this.aerial);
  }

  setTerrain(terrain) {
    this.terrain = terrain ?? null;
    this.pads = [];
    this.shadowsDirty = true;
    this.camera.far = this.terrain ? 40000 : 6000;
    this.camera.updateProjectionMatrix();
    this.ground.setTerrain(this.terrain);
    // The landscape's rebuild refreshes the cover, which lays the photo again.
    this.cover.forgetDrape();
    this.buildLandscape();
    this.applyLight();
  }

  setPads(pads) {
    this.pads = Array.isArray(pads) ? pads : [];
    this.ground.setPads(this.pads);
    this.shadowsDirty = true;
    this.changed = true;
  }

  // Contour lines every `step` metres on real ground; 0 or null: none.
  setContours(step) { this.ground.setContours(step); }

  // "real", "photo" or "plain": the plain look shows no vegetation.
  setLook(look) {
    this.look = ['real', 'photo', 'plain'].includes(look) ? look : 'real';
    this.ground.recolour();
    this.marks.setPlain(this.look === 'plain');
    this.refreshPlants();
    if (this.look === 'photo') this.cover?.retryPhoto();
  }

  setFlora(on) { this.floraOn = Boolean(on); this.applyFloraVisibility(); }

  applyFloraVisibility() {
    const show = this.floraOn !== false && this.look !== 'plain';
    this.land?.group.traverse((o) => { if (o.isInstancedMesh && /-(near|far)$/.test(o.name)) o.visible = show; });
    this.shadowsDirty = true;
    this.changed = true;
  }

  // The survey grid over all the land (the tour's opening), 0 (none) to 1.
  setSurveyGrid(strength) { this.marks.setSurvey(strength); }

  setWorldGrid(on) {
    for (const l of this.gridLines) l.visible = Boolean(on);
    this.ground?.setGrid(on);
    this.changed = true;
  }

  setClearBrush(on) { this.brushClear = Boolean(on); this.refreshPlants(); }
  // Where the tour's camera needs clear sight, (x, z) → true; null: nowhere.
  setCamClear(test) { this.camClear = typeof test === 'function' ? test : null; this.refreshPlants(); }

  // The measured plants standing where placed things cleared the ground
  // (test(x, z)) leave the lot; null: none.
  setClearedBy(test) { this.clearedBy = typeof test === 'function' ? test : null; this.refreshPlants(); }

  // A building of the neighbourhood stands here.
  inBuilding(x, z) {
    for (const b of this.context?.buildings ?? []) if (Array.isArray(b.ring) && pointInRing(x, z, b.ring)) return true;
    return false;
  }

  blocked(x, z) { return this.inBuilding(x, z); }

  // Keeps the camera above the landscape's hills.
  keepCameraAboveGround() {
    if (this.cinema) return false;
    const p = this.camera.position;
    const floor = this.heightAt(p.x, p.z) + 1.5;
    if (p.y >= floor) return false;
    p.y = floor;
    this.camera.lookAt(this.controls.target);
    return true;
  }

  onProperty(x, z, margin = 2) { return onProperty(x, z, this.half, margin, this.context?.outline ?? null); }
  heightAt(x, z) {
    if (this.terrain) return this.terrain.heightAt(x, z);
    return this.land && Math.max(Math.abs(x), Math.abs(z)) > this.half ? this.land.heightAt(x, z) : 0;
  }

  rayGround(ray) {
    if (this.terrain) {
      const hit = this.terrain.raycast(ray.origin, ray.direction);
      return hit ? new THREE.Vector3(hit.x, hit.y, hit.z) : null;
    }
    if (Math.abs(ray.direction.y) < 1e-6) return null;
    const t = -ray.origin.y / ray.direction.y;
    return t > 0 ? ray.origin.clone().addScaledVector(ray.direction, t) : null;
  }

  // What the shadows depend on besides the world's own rebuilds: the placed
  // things (every part of them), the sun, the street lamps and what hangs
  // directly in the scene. Compared value by value with the last frame's.
  shadowsChanged() {
    const now = [this.scene.children.length, this.shadowRadius, ...this.sun.position.toArray(), ...this.sun.target.position.toArray()];
    for (const l of this.lamps) now.push(l.visible ? 1 : 0, l.intensity, ...l.position.toArray());
    this.items.traverse((o) => {
      now.push(o.visible ? 1 : 0, o.castShadow ? 1 : 0, ...o.position.toArray(), ...o.quaternion.toArray(), ...o.scale.toArray());
    });
    const before = this.shadowState;
    this.shadowState = now;
    return !before || before.length !== now.length || now.some((v, i) => v !== before[i]);
  }

  // live: the objects that may move in the next frames (see renderLive);
  // without it the next of those frames is drawn whole.
  // over: what else may change in those frames (see drawStill).
  render(live = null, over = null) {
    // while a path is sketched or a fence drawn: the still image drawn again,
    // the changing objects over it
    const still = over && live && this.keepsPixels && !this.renderer.shadowMap.enabled;
    if (!still) this.freeStill();
    this.applyShading();
    // Without shadows (Low) there is nothing to compare the frame against.
    const moved = this.renderer.shadowMap.enabled && this.shadowsChanged();
    if (this.renderer.shadowMap.enabled && (this.shadowsDirty || moved)) this.renderer.shadowMap.needsUpdate = true;
    this.shadowsDirty = false;
    this.scene.updateMatrixWorld();
    this.camera.updateMatrixWorld();
    const size = this.renderer.getDrawingBufferSize(new THREE.Vector2());
    const rect = this.liveRects.update(live, this.camera, size.x, size.y);
    this.changed = false;
    this.liveChanged = false;
    this.marks.beforeRender();
    if (still) {
      const changing = [...live, ...over];
      this.drawStill(changing, size);
      this.drawOver(changing, null);
    } else this.renderer.render(this.scene, this.camera);
    return rect;
  }

  // A frame in which only the live objects changed: the scene is drawn again
  // inside the rectangle they covered and cover now, without what lies wholly
  // outside it. Falls back to the whole frame where pixels are not kept (the
  // shadows of moving things fall outside their rectangle).
  renderLive(live, over = null) {
    if (!this.keepsPixels || this.renderer.shadowMap.enabled || this.changed) return this.render(live, over);
    this.applyShading();
    this.scene.updateMatrixWorld();
    this.camera.updateMatrixWorld();
    const r = this.renderer;
    const size = r.getDrawingBufferSize(new THREE.Vector2());
    const rect = this.liveRects.update(live, this.camera, size.x, size.y);
    this.liveChanged = false;
    if (!rect) return null;
    if (over) {
      const changing = [...live, ...over];
      if (!this.still?.drawn) this.drawStill(changing, size);
      this.drawOver(changing, rect === FULL ? null : rect);
      return rect;
    }
    this.freeStill();
    if (rect === FULL) {
      r.render(this.scene, this.camera);
      return rect;
    }
    this.drawRect(rect, size);
    return rect;
  }

  // The still image: the scene without the objects that may change in a
  // partial frame (the live ones and over, whose changes stay inside the live
  // ones' rectangles), drawn into a target with its depth. A partial frame
  // copies its pixels and depth back into the rectangle and draws only those
  // objects over it: software rendering then shades the rectangle's pixels
  // once, not every building and the ground in it again.
  drawStill(changing, size) {
    const r = this.renderer;
    // a new size: a new target (its depth texture would keep the old size)
    if (this.still && (this.still.target.width !== size.x || this.still.target.height !== size.y)) this.freeStill();
    let s = this.still;
    if (!s) {
      const target = new THREE.WebGLRenderTarget(size.x, size.y, {
        depthTexture: new THREE.DepthTexture(size.x, size.y), minFilter: THREE.NearestFilter, magFilter: THREE.NearestFilter, generateMipmaps: false,
      });
      target.texture.colorSpace = THREE.SRGBColorSpace;
      target.texture.internalFormat = 'RGBA8';
      // three.js tone-maps and encodes colours only for the screen and for
      // targets marked as XR ones: so marked, the target holds the very
      // pixels the canvas would.
      target.isXRRenderTarget = true;
      // one copy for the world's life: a new program would be new work for
      // the renderer each time
      this.stillCopy ??= stillCopy();
      const copy = this.stillCopy.children[0].material.uniforms;
      copy.still.value = target.texture;
      copy.stillDepth.value = target.depthTexture;
      s = this.still = { target, drawn: false };
    }
    const hidden = changing.filter((o) => o.visible);
    for (const o of hidden) o.visible = false;
    try {
      r.setRenderTarget(s.target);
      r.render(this.scene, this.camera);
      s.drawn = true;
    } finally {
      r.setRenderTarget(null);
      for (const o of hidden) o.visible = true;
    }
  }

  // The still image copied into rect (null: the whole canvas), then the
  // changing objects drawn over it, lit by all the scene's lights (they are
  // on the same layer).
  drawOver(changing, rect) {
    const r = this.renderer;
    const marked = [];
    for (const o of changing) o.traverse((c) => { c.layers.enable(OVER_LAYER); marked.push(c); });
    if (rect) {
      const ratio = r.getPixelRatio();
      r.setScissor(rect.x0 / ratio, rect.y0 / ratio, (rect.x1 - rect.x0) / ratio, (rect.y1 - rect.y0) / ratio);
      r.setScissorTest(true);
    }
    r.autoClear = false;
    this.camera.layers.set(OVER_LAYER);
    try {
      r.render(this.stillCopy, this.camera);
      r.render(this.scene, this.camera);
    } finally {
      this.camera.layers.set(0);
      r.autoClear = true;
      r.setScissorTest(false);
      for (const o of marked) o.layers.disable(OVER_LAYER);
    }
  }

  freeStill() {
    const s = this.still;
    if (!s) return;
    this.still = null;
    s.target.depthTexture.dispose();
    s.target.dispose();
  }

  // The scene drawn inside a drawing-buffer rectangle only; keep: objects
  // drawn even when they lie outside it.
  drawRect(rect, size, keep = null) {
    const r = this.renderer;
    const narrowed = [];
    const skipped = outsideRect(this.scene, this.camera, rect, size.x, size.y, narrowed).filter((o) => !keep?.has(o));
    for (const o of skipped) o.visible = false;
    const whole = narrowed.filter(([o]) => !keep?.has(o)).map(([o, part]) => {
      const g = o.geometry;
      o.geometry = part;
      return [o, g];
    });
    const ratio = r.getPixelRatio();
    r.setScissor(rect.x0 / ratio, rect.y0 / ratio, (rect.x1 - rect.x0) / ratio, (rect.y1 - rect.y0) / ratio);
    r.setScissorTest(true);
    try {
      r.render(this.scene, this.camera);
    } finally {
      r.setScissorTest(false);
      for (const o of skipped) o.visible = true;
      for (const [o, g] of whole) o.geometry = g;
    }
  }

  // A software renderer builds its pixel pipeline for each new drawing state
  // on the first draw with it, which stalls that frame; a draw inside a
  // scissor box (a partial frame) is another state than the same draw in a
  // whole frame. Draws probe's meshes at the orbit target in a whole frame
  // and inside a corner pixel, then the whole frame again without them, all
  // in one task, so nothing of it shows and the first frame that shows them
  // does not wait. Only without shadows (Low, where software rendering runs):
  // with them each warm-up would draw the shadow maps again too.
  drawUnseen(probe) {
    if (!this.keepsPixels) return;
    probe.position.copy(this.controls.target);
    this.scene.add(probe);
    this.scene.updateMatrixWorld();
    this.camera.updateMatrixWorld();
    const size = this.renderer.getDrawingBufferSize(new THREE.Vector2());
    const keep = new Set();
    probe.traverse((o) => keep.add(o));
    try {
      this.renderer.render(this.scene, this.camera);
      this.drawRect({ x0: 0, y0: 0, x1: 1, y1: 1 }, size, keep);
    } finally {
      probe.removeFromParent();
    }
    this.renderer.render(this.scene, this.camera);
  }

  dispose() {
    this.controls.dispose();
    this.marks.dispose();
    this.cover.dispose();
    this.ground.dispose();
    this.land?.dispose();
    this.contextLayer.dispose();
    disposeTree(this.lotGroup);
    this.sky.geometry.dispose();
    this.sky.material.dispose();
    this.material.dispose();
    this.ghostMaterial.dispose();
    this.sun.shadow.map?.dispose();
    this.freeStill();
    for (const o of this.stillCopy?.children ?? []) {
      o.geometry.dispose();
      o.material.dispose();
    }
    this.renderer.dispose();
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
  }
}

// The layer the changing objects of a partial frame are drawn on, over the
// still image.
const OVER_LAYER = 31;

// A scene of one screen-filling triangle that copies the still image's pixels
// and depth (its uniforms still and stillDepth).
function stillCopy() {
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute([-1, -1, 0, 3, -1, 0, -1, 3, 0], 3));
  const m = new THREE.ShaderMaterial({
    uniforms: { still: { value: null }, stillDepth: { value: null } },
    vertexShader: 'void main() { gl_Position = vec4(position.xy, 0.0, 1.0); }',
    fragmentShader: `uniform sampler2D still;
uniform highp sampler2D stillDepth;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  gl_FragColor = texelFetch(still, p, 0);
  gl_FragDepth = texelFetch(stillDepth, p, 0).r;
}`,
    // depth is written only with the test on
    depthTest: true, depthFunc: THREE.AlwaysDepth, depthWrite: true, toneMapped: false,
  });
  const tri = new THREE.Mesh(g, m);
  tri.frustumCulled = false;
  tri.layers.set(OVER_LAYER);
  const scene = new THREE.Scene();
  scene.add(tri);
  return scene;
}

function materialsOf(o) {
  return Array.isArray(o.material) ? o.material : o.material ? [o.material] : [];
}

function disposeTree(obj) {
  obj.traverse((o) => {
    o.geometry?.dispose?.();
    const mats = Array.isArray(o.material) ? o.material : o.material ? [o.material] : [];
    for (const m of mats) m.dispose?.();
  });
  obj.removeFromParent();
}
