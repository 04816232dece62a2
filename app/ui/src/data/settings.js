// Addresses of outside web sites the interface links to, with their production
// values. Tests and builds that need others change them here only.
export const SITES = Object.freeze({
  wikipedia: 'https://en.wikipedia.org',
  zillow: 'https://www.zillow.com',
  landwatch: 'https://www.landwatch.com',
  hipcamp: 'https://www.hipcamp.com',
  harvesthosts: 'https://www.harvesthosts.com',
  boondockers: 'https://www.boondockerswelcome.com',
  countyHealthRankings: 'https://www.countyhealthrankings.org',
});

// Public services the homestead simulator asks for data, by entry name. Each
// is a base address (the paths are the lookups' own); a blank one turns its
// lookups off. "features" holds several instances, separated by spaces, that
// are raced. The desktop program may replace any of them (QV_SIM_SERVICES,
// reported by library_status); sim/lot/services.js resolves them.
export const SIM_SERVICES = Object.freeze({
  features: 'https://overpass-api.de/api/interpreter https://overpass.kumi.systems/api/interpreter https://overpass.private.coffee/api/interpreter',
  // A county parcel service's address, layers and field names are a local
  // arrangement: none is configured.
  parcel: '',
  imagery: 'https://imagery.nationalmap.gov/arcgis/rest/services/USGSNAIPImagery/ImageServer',
  elevation: 'https://elevation.nationalmap.gov/arcgis/rest/services/3DEPElevation/ImageServer',
  // Terrain tiles in the terrarium encoding, /{z}/{x}/{y}.png below it.
  terrain: 'https://s3.amazonaws.com/elevation-tiles-prod/terrarium',
  // Land cover is read from the same aerial photo.
  landcover: 'https://imagery.nationalmap.gov/arcgis/rest/services/USGSNAIPImagery/ImageServer',
  lidar: 'https://raw.githubusercontent.com/hobuinc/usgs-lidar/master/boundaries/resources.geojson',
  species: 'https://api.gbif.org/v1',
  treekinds: 'https://planetarycomputer.microsoft.com',
  sun: 'https://power.larc.nasa.gov',
  places: 'https://nominatim.openstreetmap.org',
  // Place and address suggestions as the user types.
  photon: 'https://photon.komoot.io',
  // The weather service's forecasts and alerts.
  weather: 'https://api.weather.gov',
  vehicles: 'https://vpic.nhtsa.dot.gov',
  fuel: 'https://www.fueleconomy.gov',
  soil: 'https://sdmdataaccess.sc.egov.usda.gov',
  tts: '',
  frames: '',
});

// The county whose parcel service (the "parcel" address above) the simulator
// may ask for tax parcels, buildings and pavement; null: none. A service's
// layers and field names are a local arrangement, so none is configured. The
// shape, for a build that has one:
//   {
//     name: 'Example County',                 // shown as "<name> GIS, tax parcels"
//     box: { south, west, north, east },      // degrees; only points inside are looked up
//     parcels: 'MapServer/0',                 // layer paths below the service address
//     structures: 'MapServer/1', pavement: 'MapServer/2',   // optional
//     fields: { number, street, address, acres, id, record },   // parcel layer field names
//   }
export const SIM_PARCEL_COUNTY = null;
