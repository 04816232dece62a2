// The guided walk-through of a first visit, in order: the opening card and
// the reel, the questionnaire over it, the plan reveal while the plan is laid
// out, the tour, then the simulator with the design card. The core starts
// it and the questionnaire's host reports finishing or skipping.
import { ReelPlayer } from '../sound/reel.js';
import { introScreen } from '../sound/intro.js';
import { beatsAhead } from './headline.js';
import { planReveal } from '../panels/reveal.js';
import { DETAILED, attachDetailed } from '../models/detailed.js';

export const SKIP_FADE_MS = 600;
export const NO_PLAN_FADE_MS = 800;
export const DUCK_LEVEL = 0.45;
export const DUCK_MS = 1500;
export const CLOSE_WAIT_MS = 700;
export const MODELS_WAIT_MS = 15000;
export const GROUND_WAIT_MS = 12000;
export const RETROFIT_FADE_MS = 900;
export const RETROFIT_STOP_MS = 2000;
export const TOUR_FADE_MS = 1600;
export const END_FADE_MS = 400;
export const MUSIC_END_MS = 3000;

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const within = (promise, ms) => Promise.race([Promise.resolve(promise).catch(() => null), wait(ms)]);

export class WalkThrough {
  constructor(app) {
    this.app = app;
    this.active = false;
    this.reveal = null;
  }

  // The opening card, then the questionnaire (or straight to the simulator).
  async start() {
    const app = this.app;
    if (this.active || app.disposed) return;
    this.active = true;
    this.abort = new AbortController();
    app.design?.hideCard();
    app.root.classList.add('sim-surveying');
    this.reel ??= new ReelPlayer(app.root);
    const how = await introScreen(app.root, this.reel, this.abort.signal);
    if (!this.active || app.disposed) return;
    if (how === 'sim') { this.skip(); return; }
    app.design?.openSurvey();
  }

  // Straight to the simulator: the music fades, the design card shows
  // when a plan was deployed before.
  skip() {
    if (!this.active) return;
    this.reel?.stop(SKIP_FADE_MS);
    this.end(Boolean(this.app.design?.deployed));
  }

  end(showCard) {
    this.active = false;
    this.abort?.abort();
    const root = this.app.root;
    root.classList.remove('sim-surveying', 'sim-cine');
    this.removeOverlay();
    if (showCard && !this.app.disposed) this.app.design?.showCard();
  }

  // Before the plan is laid out: the headline for the answers' name, the
  // music lowered, then the questionnaire closes and the reel's picture goes.
  async beforeDeploy(inputs) {
    if (!this.active) return;
    this.showOverlay(inputs);
    this.reel?.duck(DUCK_LEVEL, DUCK_MS);
    await wait(CLOSE_WAIT_MS);
    this.app.survey?.close();
    this.reel?.hidePicture();
  }

  // After the design panel deployed the plan (ok) or failed to.
  async afterDeploy(inputs, ok) {
    const app = this.app;
    if (!this.active) return;
    if (!ok) { this.noPlan(); return; }
    // The design card waits for the end of the walk-through.
    app.design?.hideCard();
    const models = within(this.modelsLoaded(), MODELS_WAIT_MS);
    const ground = inputs?.pin ? this.groundLoaded(GROUND_WAIT_MS) : Promise.resolve();
    if (inputs?.mode === 'retrofit') {
      this.fadeOverlay(RETROFIT_FADE_MS);
      await this.reel?.stop(RETROFIT_STOP_MS);
      if (this.active && !app.disposed) this.end(true);
      return;
    }
    // The tour waits for "See your homestead" as well as for the models.
    const seen = this.fillOverlay(app.design);
    await Promise.all([models, ground, seen]);
    if (!this.active || app.disposed) return;
    if (typeof app.playTour === 'function') {
      try {
        await app.playTour({
          beats: beatsAhead(this.reel ? this.reel.untilBeat(1) : 0),
          signal: this.abort.signal,
          duck: (level, ms) => this.reel?.duck(level, ms),
          // the headline fades as the first shot comes on screen
          onBegin: () => this.fadeOverlay(TOUR_FADE_MS),
        });
      } catch (err) {
        console.error('[sim] the tour', err);
      }
    }
    this.fadeOverlay(END_FADE_MS);
    if (!this.active || app.disposed) return;
    this.reel?.stop(MUSIC_END_MS);
    this.end(true);
  }

  // Ending without a plan: the music stops and the design panel's start card shows.
  noPlan() {
    if (!this.active) return;
    this.reel?.stop(NO_PLAN_FADE_MS);
    this.end(false);
    this.app.design?.showStart();
  }

  // Every detailed model of the placed things, loaded or failed.
  modelsLoaded() {
    const objs = [...this.app.objects.values()].filter((o) => DETAILED[o.userData?.builder]);
    return Promise.all(objs.map((o) => attachDetailed(o, o.userData.builder).catch(() => null)));
  }

  // The real ground being loaded now, settled (or the time is up).
  async groundLoaded(ms) {
    const rg = this.app.realGround;
    const until = performance.now() + ms;
    while (rg && rg.appliedToken !== rg.token && performance.now() < until && this.active) await wait(100);
  }

  placeLabel() {
    const county = this.app.county;
    return county?.name ? `${county.name}, ${county.state}` : null;
  }

  showOverlay(inputs) {
    this.removeOverlay();
    this.reveal = planReveal(this.app.root, inputs?.who, { place: this.placeLabel() });
  }

  // The plan on the card once it is laid out; resolves when the user moves on.
  fillOverlay(design) {
    if (!this.reveal || !design) return Promise.resolve();
    let countdown = null;
    try {
      // Only a single household's road has a countdown.
      countdown = design.roadOf?.()?.countdown ?? null;
    } catch (err) {
      console.error('[sim] the headline', err);
    }
    // The deploy may have opened the chosen county.
    this.reveal.place(this.placeLabel());
    return this.reveal.show(countdown);
  }

  fadeOverlay(ms) {
    this.reveal?.fadeOut(ms);
    this.reveal = null;
  }

  removeOverlay() {
    this.reveal?.remove();
    this.reveal = null;
  }

  dispose() {
    this.active = false;
    this.abort?.abort();
    this.removeOverlay();
    this.reel?.dispose();
    this.reel = null;
  }
}
