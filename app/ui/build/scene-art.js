// Figures and scene pictures are drawn as SVG under art/ and turned into WebP
// at build time (rsvg-convert, then cwebp); the dev server converts on request.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

// Source folder, address prefix and rendered width of each kind of picture.
const SETS = [
  { dir: 'art/fig', prefix: 'img/scenes/fig/', width: 960 },
  { dir: 'art/scenes', prefix: 'img/scenes/', width: 1600 },
];

export function artFiles(root) {
  const files = [];
  for (const set of SETS) {
    const dir = join(root, set.dir);
    if (!existsSync(dir)) continue;
    for (const name of readdirSync(dir).filter((f) => f.endsWith('.svg')).sort()) {
      files.push({ source: join(dir, name), fileName: set.prefix + name.replace(/\.svg$/, '.webp'), width: set.width });
    }
  }
  return files;
}

export function svgToWebp(source, width) {
  const png = execFileSync('rsvg-convert', ['--width', String(width), '--', source], { maxBuffer: 64 << 20 });
  return execFileSync('cwebp', ['-quiet', '-q', '88', '-alpha_q', '100', '-o', '-', '--', '-'],
    { input: png, maxBuffer: 64 << 20 });
}

export function sceneArtPlugin(root) {
  return {
    name: 'quorvel-scene-art',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const path = decodeURIComponent((req.url ?? '').split('?')[0]).replace(/^\//, '');
        const art = artFiles(root).find((f) => f.fileName === path);
        if (!art) return next();
        try {
          res.setHeader('Content-Type', 'image/webp');
          res.end(svgToWebp(art.source, art.width));
        } catch (err) {
          next(err);
        }
      });
    },
    generateBundle() {
      for (const art of artFiles(root)) {
        this.emitFile({ type: 'asset', fileName: art.fileName, source: svgToWebp(art.source, art.width) });
      }
    },
  };
}
