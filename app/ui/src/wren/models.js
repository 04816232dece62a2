// Where the 3D cards get their models: the simulator's model library, once
// this build has one. Until then every card says it could not load.
export async function loadGuideModel(id) {
  throw new Error(`no model library in this build for ${id}`);
}
