// Software renderers take seconds to build a shader, and without the
// parallel-compile extension the build only finishes when the shader is first
// used: build the shaders of a probe while nothing waits for them, and finish
// them, so the first ghost or dust burst does not stall a frame.
export function warmShaders(renderer, probe, camera, scene) {
  return renderer.compileAsync(probe, camera, scene).then(() => {
    for (const program of renderer.info.programs ?? []) program.getUniforms();
  });
}
