// The sky dome: gradient, sun glow and disc, moon and stars in one shader.
import * as THREE from 'three';

// The gradient and the broad sun glow are worked out per vertex; the fragment
// shader adds only the sun disc, the moon and the stars where they are, which
// keeps software rendering fast.
const VERT = `
uniform vec3 top;
uniform vec3 horizon;
uniform vec3 sunDir;
uniform vec3 sunColor;
varying vec3 vDir;
varying vec3 vCol;
void main() {
  vDir = normalize(position);
  float h = max(vDir.y, 0.0);
  vec3 col = mix(horizon, top, pow(h, 0.55));
  if (vDir.y < 0.0) col = horizon * (1.0 + vDir.y * 0.4);
  float sd = max(dot(vDir, normalize(sunDir)), 0.0);
  col += sunColor * pow(sd, 8.0) * 0.25 * step(-0.05, sunDir.y);
  vCol = col;
  vec4 p = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
  gl_Position = p.xyww;
}`;

const FRAG = `
uniform vec3 sunDir;
uniform vec3 moonDir;
uniform vec3 sunColor;
uniform float night;
varying vec3 vDir;
varying vec3 vCol;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 45.164))) * 43758.5453); }
void main() {
  vec3 col = vCol;
  vec3 d = normalize(vDir);
  float sd = dot(d, normalize(sunDir));
  if (sd > 0.9) {
    col += sunColor * pow(sd, 64.0) * 0.5 * step(-0.05, sunDir.y);
    col = mix(col, vec3(1.0, 0.97, 0.9), smoothstep(0.9994, 0.9997, sd) * step(-0.02, sunDir.y));
  }
  if (night > 0.0) {
    float md = dot(d, normalize(moonDir));
    if (md > 0.95) {
      col = mix(col, vec3(0.86, 0.88, 0.95), smoothstep(0.9995, 0.9997, md) * night);
      col += vec3(0.5, 0.55, 0.7) * pow(md, 60.0) * 0.15 * night;
    }
    if (d.y > 0.0) {
      vec3 cell = floor(d * 700.0);
      float s = hash(cell);
      float spot = smoothstep(0.5, 0.15, length(fract(d * 700.0) - 0.5));
      vec3 gal = normalize(vec3(0.3, 0.5, -0.8));
      float band = exp(-pow(dot(d, gal) * 4.0, 2.0));
      float lane = 1.0 - 0.6 * exp(-pow(dot(d, gal) * 30.0, 2.0));
      col += vec3(0.9, 0.92, 1.0) * step(0.996 - band * 0.006, s) * spot * night * smoothstep(0.0, 0.15, d.y);
      col += vec3(0.12, 0.13, 0.18) * band * lane * night * smoothstep(0.0, 0.3, d.y);
    }
  }
  gl_FragColor = vec4(col, 1.0);
  #include <colorspace_fragment>
}`;

export function createSky() {
  const material = new THREE.ShaderMaterial({
    vertexShader: VERT,
    fragmentShader: FRAG,
    side: THREE.BackSide,
    depthWrite: false,
    depthFunc: THREE.LessEqualDepth,
    fog: false,
    uniforms: {
      top: { value: new THREE.Color() },
      horizon: { value: new THREE.Color() },
      sunDir: { value: new THREE.Vector3(0, 1, 0) },
      moonDir: { value: new THREE.Vector3(0, -1, 0) },
      sunColor: { value: new THREE.Color(1, 0.9, 0.7) },
      night: { value: 0 },
    },
  });
  // The upper half and a rim below the horizon: the ground covers the rest, and
  // the clear colour (the horizon's) fills any gap, so no pixel under the
  // ground is shaded twice.
  const geometry = new THREE.SphereGeometry(4000, 64, 18, 0, Math.PI * 2, 0, Math.PI * 0.56);
  const mesh = new THREE.Mesh(geometry, material);
  // Drawn last at the far plane, so only the pixels nothing else covers are shaded.
  mesh.renderOrder = 1000;
  mesh.frustumCulled = false;
  return mesh;
}
