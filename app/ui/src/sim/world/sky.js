// The sky dome: gradient, sun glow and disc, moon and stars in one shader.
import * as THREE from 'three';

const VERT = `
varying vec3 vDir;
void main() {
  vDir = normalize(position);
  vec4 p = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
  gl_Position = p.xyww;
}`;

const FRAG = `
uniform vec3 top;
uniform vec3 horizon;
uniform vec3 sunDir;
uniform vec3 moonDir;
uniform vec3 sunColor;
uniform float night;
varying vec3 vDir;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 45.164))) * 43758.5453); }
void main() {
  vec3 d = normalize(vDir);
  float h = max(d.y, 0.0);
  vec3 col = mix(horizon, top, pow(h, 0.55));
  if (d.y < 0.0) col = horizon * (1.0 + d.y * 0.4);
  float sd = max(dot(d, normalize(sunDir)), 0.0);
  col += sunColor * (pow(sd, 8.0) * 0.25 + pow(sd, 64.0) * 0.5) * step(-0.05, sunDir.y);
  col = mix(col, vec3(1.0, 0.97, 0.9), smoothstep(0.9994, 0.9997, sd) * step(-0.02, sunDir.y));
  float md = max(dot(d, normalize(moonDir)), 0.0);
  col = mix(col, vec3(0.86, 0.88, 0.95), smoothstep(0.9995, 0.9997, md) * night);
  col += vec3(0.5, 0.55, 0.7) * pow(md, 60.0) * 0.15 * night;
  if (night > 0.0 && d.y > 0.0) {
    vec3 cell = floor(d * 700.0);
    float s = hash(cell);
    float spot = smoothstep(0.5, 0.15, length(fract(d * 700.0) - 0.5));
    float band = exp(-pow(dot(d, normalize(vec3(0.3, 0.5, -0.8))) * 4.0, 2.0));
    float lane = 1.0 - 0.6 * exp(-pow(dot(d, normalize(vec3(0.3, 0.5, -0.8))) * 30.0, 2.0));
    float thresh = 0.996 - band * 0.006;
    col += vec3(0.9, 0.92, 1.0) * step(thresh, s) * spot * night * smoothstep(0.0, 0.15, d.y);
    col += vec3(0.12, 0.13, 0.18) * band * lane * night * smoothstep(0.0, 0.3, d.y);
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
  const mesh = new THREE.Mesh(new THREE.SphereGeometry(4000, 48, 24), material);
  mesh.renderOrder = -1;
  mesh.frustumCulled = false;
  return mesh;
}
