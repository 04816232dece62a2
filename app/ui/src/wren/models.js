// Where the 3D cards get their models: the simulator's model library, loaded
// with the first card. A builder without a detailed file shows its procedural
// model, as everywhere else in the library; an id the library does not know is
// an error, so the card says it could not load.
export async function loadGuideModel(id, level = 'near') {
  const [{ loadModelFile }, { builderOf }, { buildModel }] = await Promise.all([
    import('../sim/models/detailed.js'), import('../sim/models/builders.js'), import('../sim/models/model.js'),
  ]);
  const detailed = await loadModelFile(id, level);
  if (detailed) return detailed;
  return builderOf(id) ? buildModel(id) : null;
}
