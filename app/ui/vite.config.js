import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import { sceneArtPlugin } from './build/scene-art.js';

const root = import.meta.dirname;
const PAGES = ['index.html', 'mobile.html', 'sim.html'];

// Sample files answer the web fallbacks of the data layer. Only the web build
// (and the dev server) carries them; the desktop assets never do.
function webSamples(enabled) {
  const dir = resolve(root, 'sample');
  return {
    name: 'quorvel-web-samples',
    configureServer(server) {
      server.middlewares.use('/sample', (req, res, next) => {
        const name = decodeURIComponent((req.url ?? '').split('?')[0]).replace(/^\//, '');
        if (!/^[a-z0-9_-]+\.json$/.test(name) || !existsSync(resolve(dir, name))) return next();
        res.setHeader('Content-Type', 'application/json');
        res.end(readFileSync(resolve(dir, name)));
      });
    },
    generateBundle() {
      if (!enabled) return;
      for (const name of readdirSync(dir).filter((f) => f.endsWith('.json'))) {
        this.emitFile({ type: 'asset', fileName: `sample/${name}`, source: readFileSync(resolve(dir, name)) });
      }
    },
  };
}

export default defineConfig(({ mode }) => {
  const web = mode === 'web';
  const input = Object.fromEntries(PAGES.filter((p) => existsSync(resolve(root, p)))
    .map((p) => [p.replace('.html', ''), resolve(root, p)]));
  return {
    root,
    base: '/',
    publicDir: 'public',
    plugins: [webSamples(web), sceneArtPlugin(root)],
    build: {
      outDir: web ? 'dist-web' : 'dist',
      emptyOutDir: true,
      target: 'es2022',
      modulePreload: { polyfill: false },
      assetsInlineLimit: 0,
      rollupOptions: { input },
    },
    server: { port: 1420, strictPort: true },
  };
});
