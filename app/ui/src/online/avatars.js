// The avatars a member can choose: the preview's sample account offers them,
// and the local service answers the same list.
export const AVATARS = Object.freeze([
  ['hen', '🐔'], ['goat', '🐐'], ['bee', '🐝'], ['fox', '🦊'], ['owl', '🦉'],
  ['deer', '🦌'], ['rabbit', '🐇'], ['frog', '🐸'], ['pine', '🌲'], ['oak', '🌳'],
  ['sunflower', '🌻'], ['mushroom', '🍄'], ['mountain', '⛰️'], ['cabin', '🏡'], ['yurt', '🛖'],
  ['sun', '☀️'], ['moon', '🌙'], ['rain', '🌧️'], ['kettle', '🫖'], ['lantern', '🏮'],
].map(([key, emoji]) => Object.freeze({ key, emoji })));

export function avatarEmoji(key) {
  return AVATARS.find((a) => a.key === key)?.emoji ?? null;
}
