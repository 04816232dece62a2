// The one road to the native side.
import { bridge, isDesktop } from './mode.js';

export function errorText(error) {
  if (error === null || error === undefined) return '';
  if (typeof error === 'string') return error;
  if (typeof error.message === 'string') return error.message;
  return String(error);
}

export function isNoPackError(error) {
  return errorText(error).toLowerCase().includes('no data pack is open');
}

// WebKitGTK crashes on Blob bodies, so bytes always travel as an ArrayBuffer.
async function transportable(args) {
  if (typeof Blob !== 'undefined' && args instanceof Blob) return args.arrayBuffer();
  return args;
}

export async function call(command, args, fallback) {
  if (!isDesktop) return fallback();
  return bridge.invoke(command, await transportable(args ?? {}));
}

// Plugin commands are named "plugin:<name>|<command>".
export function invokePlugin(plugin, command, args) {
  return bridge.invoke(`plugin:${plugin}|${command}`, args ?? {});
}
