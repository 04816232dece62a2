// Screenshots from a file, a paste, a drop or the screen: read, and when too
// large or of another type, scaled to 2400 pixels at most and re-encoded.
export const SCREENSHOT_LIMIT = 4 * 1024 * 1024;
export const LONGEST_SIDE = 2400;
export const NOT_AN_IMAGE = "That file isn't an image we can read.";

export function scaledSize(width, height) {
  const scale = Math.min(1, LONGEST_SIDE / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

// Whether a file read as a data URL may go as it is.
export function sendsAsIs(size, dataUrl) {
  return size <= 0.7 * SCREENSHOT_LIMIT && /^data:image\/(png|jpeg|webp)[;,]/.test(dataUrl);
}

function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error("Couldn't read that image."));
    reader.readAsDataURL(file);
  });
}

function loadImage(src) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(NOT_AN_IMAGE));
    img.src = src;
  });
}

// Draws a picture (image, video frame) scaled and encodes it: PNG, else JPEG
// at 0.85, else JPEG at 0.6 whatever its size.
export function encodeScaled(source, width, height) {
  const size = scaledSize(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  canvas.getContext('2d').drawImage(source, 0, 0, size.width, size.height);
  const tooBig = (url) => url.length * 0.75 > 0.9 * SCREENSHOT_LIMIT;
  let url = canvas.toDataURL('image/png');
  if (tooBig(url)) url = canvas.toDataURL('image/jpeg', 0.85);
  if (tooBig(url)) url = canvas.toDataURL('image/jpeg', 0.6);
  return url;
}

export async function prepareScreenshot(file) {
  const dataUrl = await readAsDataUrl(file);
  if (sendsAsIs(file.size, dataUrl)) return dataUrl;
  const img = await loadImage(dataUrl);
  if (!img.naturalWidth || !img.naturalHeight) throw new Error(NOT_AN_IMAGE);
  return encodeScaled(img, img.naturalWidth, img.naturalHeight);
}

// One frame of the shared screen; null when the user declined.
export async function captureScreen(beforeFrame) {
  let stream;
  try {
    stream = await navigator.mediaDevices.getDisplayMedia({ video: true, audio: false });
  } catch (err) {
    if (err?.name === 'NotAllowedError' || err?.name === 'AbortError') return null;
    throw err;
  }
  try {
    beforeFrame?.();
    const video = document.createElement('video');
    video.muted = true;
    video.srcObject = stream;
    await video.play();
    await new Promise((r) => setTimeout(r, 450));
    return encodeScaled(video, video.videoWidth, video.videoHeight);
  } finally {
    for (const track of stream.getTracks()) track.stop();
  }
}

export function canCaptureScreen() {
  return typeof navigator !== 'undefined' && typeof navigator.mediaDevices?.getDisplayMedia === 'function';
}
