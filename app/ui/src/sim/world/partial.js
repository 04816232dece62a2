// Partial frames. While a thing is being placed or carried the camera stands
// still and only a few objects move (the ghost, its pad, the carried things,
// the selection ring). Software rendering pays for every pixel and every
// vertex of the whole scene, so such a frame draws the scene again only inside
// the screen rectangle those objects covered before and cover now, and skips
// what lies wholly outside it. The canvas keeps its pixels between frames
// (preserveDrawingBuffer) and the rest stays as the last frame left it.
import * as THREE from 'three';

// Pixels added round a rectangle: lines and rounding stay inside it.
const MARGIN = 3;
// Above this share of the canvas the whole frame is drawn.
const MOST = 0.6;

export const FULL = Object.freeze({ full: true });

const box = new THREE.Box3();
const corner = new THREE.Vector3();

// The drawing-buffer rectangle (x0, y0 from the bottom left, x1, y1
// exclusive) a world box covers from camera, null when it is off screen, FULL
// when part of it lies behind the camera.
export function boxRect(b, camera, width, height) {
  if (b.isEmpty()) return null;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let i = 0; i < 8; i++) {
    corner.set(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z);
    corner.applyMatrix4(camera.matrixWorldInverse);
    if (corner.z > -camera.near) return FULL;
    corner.applyMatrix4(camera.projectionMatrix);
    const x = (corner.x * 0.5 + 0.5) * width;
    const y = (corner.y * 0.5 + 0.5) * height;
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  return clipRect({ x0: Math.floor(x0) - MARGIN, y0: Math.floor(y0) - MARGIN, x1: Math.ceil(x1) + MARGIN, y1: Math.ceil(y1) + MARGIN }, width, height);
}

export function clipRect(r, width, height) {
  const c = { x0: Math.max(0, r.x0), y0: Math.max(0, r.y0), x1: Math.min(width, r.x1), y1: Math.min(height, r.y1) };
  return c.x1 > c.x0 && c.y1 > c.y0 ? c : null;
}

export function unionRect(a, b) {
  if (a === FULL || b === FULL) return FULL;
  if (!a) return b;
  if (!b) return a;
  return { x0: Math.min(a.x0, b.x0), y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1) };
}

const shown = (obj) => {
  for (let o = obj; o; o = o.parent) {
    if (!o.visible) return false;
    if (o.isScene) return true;
  }
  return false;
};

// The rectangle an object and everything under it covers, null when it is
// hidden or not in a scene.
export function objectRect(obj, camera, width, height) {
  if (!shown(obj)) return null;
  box.setFromObject(obj);
  return boxRect(box, camera, width, height);
}

// What a partial frame must draw again: where each live object was at the
// last frame and where it is now.
export class LiveRects {
  constructor() {
    this.last = new Map();
    this.lost = true;
  }

  // Records where the live objects are; answers the rectangle to draw again,
  // null when nothing shows either time, FULL when the whole frame must be drawn.
  // Without a list (a frame drawn by other code) where things were is unknown
  // and the next answer is FULL.
  update(live, camera, width, height) {
    let rect = this.lost ? FULL : null;
    for (const r of this.last.values()) rect = unionRect(rect, r);
    this.last.clear();
    this.lost = !live;
    if (!live) return FULL;
    for (const obj of live) {
      if (!obj || this.last.has(obj)) continue;
      const r = objectRect(obj, camera, width, height);
      this.last.set(obj, r);
      rect = unionRect(rect, r);
    }
    if (rect && rect !== FULL && (rect.x1 - rect.x0) * (rect.y1 - rect.y0) > MOST * width * height) return FULL;
    return rect;
  }
}

// Large meshes (the ground round the lot) reach into every rectangle, and a
// software renderer shades every vertex of a draw however few pixels it
// touches. Their triangles are grouped in runs of CHUNK, in the index's own
// order, each run with its bounds; a partial frame draws only the runs that
// reach into the rectangle, in the same order, so the pixels are the same.
const CHUNK = 48;
const BIG = 3000;
const chunked = new WeakMap();
const chunkBox = new THREE.Box3();
const vertex = new THREE.Vector3();

export class MeshChunks {
  constructor(geometry, size = CHUNK) {
    const index = geometry.index;
    const pos = geometry.attributes.position;
    this.full = geometry;
    this.version = pos.version;
    this.indexVersion = index.version;
    this.span = size * 3;
    this.boxes = [];
    for (let start = 0; start < index.count; start += this.span) {
      const b = new THREE.Box3();
      for (let i = start; i < Math.min(index.count, start + this.span); i++) b.expandByPoint(vertex.fromBufferAttribute(pos, index.getX(i)));
      this.boxes.push(b);
    }
    this.part = new THREE.BufferGeometry();
    const ids = new THREE.BufferAttribute(new index.array.constructor(index.count), 1);
    ids.setUsage(THREE.DynamicDrawUsage);
    this.part.setIndex(ids);
  }

  fresh(geometry) {
    return geometry.attributes.position.version === this.version && geometry.index.version === this.indexVersion;
  }

  // The geometry holding only the runs whose bounds, placed by matrixWorld,
  // meet frustum; null when none does.
  narrow(frustum, matrixWorld) {
    const full = this.full;
    const from = full.index.array;
    const to = this.part.index.array;
    let n = 0;
    for (let k = 0; k < this.boxes.length; k++) {
      chunkBox.copy(this.boxes[k]).applyMatrix4(matrixWorld);
      if (!frustum.intersectsBox(chunkBox)) continue;
      const start = k * this.span;
      const end = Math.min(full.index.count, start + this.span);
      to.set(from.subarray(start, end), n);
      n += end - start;
    }
    if (!n) return null;
    const part = this.part;
    for (const [name, a] of Object.entries(full.attributes)) if (part.attributes[name] !== a) part.setAttribute(name, a);
    part.boundingSphere = full.boundingSphere;
    part.boundingBox = full.boundingBox;
    part.index.clearUpdateRanges();
    part.index.addUpdateRange(0, n);
    part.index.needsUpdate = true;
    part.setDrawRange(0, n);
    return part;
  }

  dispose() { this.part.dispose(); }
}

// Chunks for a mesh that is worth drawing in part: large, indexed, one
// material, its vertices fixed in place.
function chunksOf(o) {
  const g = o.geometry;
  if (!o.isMesh || o.isInstancedMesh || o.isSkinnedMesh || Array.isArray(o.material) || !g?.index || g.index.count < BIG * 3
    || g.groups.length || Object.keys(g.morphAttributes).length || g.drawRange.start !== 0 || g.drawRange.count !== Infinity) return null;
  let c = chunked.get(g);
  if (!c || !c.fresh(g)) {
    c?.dispose();
    c = new MeshChunks(g);
    chunked.set(g, c);
    g.addEventListener('dispose', () => { chunked.get(g)?.dispose(); chunked.delete(g); });
  }
  return c;
}

const sub = new THREE.PerspectiveCamera();
const frustum = new THREE.Frustum();
const viewProjection = new THREE.Matrix4();

// The drawable objects of scene that lie wholly outside rect as camera sees
// it: the renderer would draw them without touching a pixel in it. Only
// objects without children count, so hiding one hides nothing else. With
// narrowed, large meshes that reach into it are listed there as [mesh, the
// geometry of their triangles that may] (see MeshChunks); a mesh none of
// whose triangles may counts as outside.
export function outsideRect(scene, camera, rect, width, height, narrowed = null) {
  sub.copy(camera, false);
  sub.setViewOffset(width, height, rect.x0, height - rect.y1, rect.x1 - rect.x0, rect.y1 - rect.y0);
  viewProjection.multiplyMatrices(sub.projectionMatrix, camera.matrixWorldInverse);
  frustum.setFromProjectionMatrix(viewProjection, camera.coordinateSystem);
  const out = [];
  // A geometry shared by placed copies has one narrowed geometry: the first
  // copy takes it, the others draw whole.
  const taken = new Set();
  scene.traverseVisible((o) => {
    if (o.children.length || o.frustumCulled === false) return;
    if (o.isSprite ? !frustum.intersectsSprite(o) : (o.isMesh || o.isLine || o.isPoints) && !frustum.intersectsObject(o)) {
      out.push(o);
      return;
    }
    const chunks = narrowed && chunksOf(o);
    if (!chunks || taken.has(chunks)) return;
    const part = chunks.narrow(frustum, o.matrixWorld);
    if (part) {
      narrowed.push([o, part]);
      taken.add(chunks);
    } else {
      out.push(o);
    }
  });
  return out;
}
