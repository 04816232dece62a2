// Addresses of the maker's online service and pages. In the desktop program
// the service's address is the one the native side uses (library_status
// reports it: QUORVEL_API, else the build's); this is the build's own.
/* global __QV_API_BASE_URL__ */
export const SERVICE_ADDRESS = typeof __QV_API_BASE_URL__ === 'string' && __QV_API_BASE_URL__
  ? __QV_API_BASE_URL__
  : 'https://api.quorvel.com';

export const API_PATH = '/api/v1';

// The Help page's outside links.
export const STATUS_PAGE = 'https://status.quorvel.com';
export const RELEASE_LOG = 'https://quorvel.com/releases';

// The public web edition, where links shared from the desktop program point.
export const PUBLIC_WEB_EDITION = 'https://app.quorvel.com/';
