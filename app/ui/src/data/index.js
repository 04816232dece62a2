// The data-call layer: commands, the no-pack rule and the shell wrappers.
export { call, isNoPackError, errorText } from './call.js';
export { isDesktop, isWeb, DESKTOP_ONLY } from './mode.js';
export * from './commands.js';
export {
  pickSavePath, pickOpenFile, openExternal, openPath, revealPath, platformName, appVersion, isPhoneLayout,
} from './shell.js';
export { columnHasValues, packColumns, packHasColumn } from './coverage.js';
