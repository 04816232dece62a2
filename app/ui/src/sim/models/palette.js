// Named colours shared by the simulator's models, flow chips and charts. The
// model library adds its own names here as builders need them.

export const PALETTE = Object.freeze({
  ground: '#6F9E50',
  timber: '#B98A57',
  roof: '#3F6B4E',
  sun: '#E8B53A',
  water: '#4A90C2',
  ember: '#E0863A',
  glass: '#9CC7D6',
  flame: '#D9553B',
  orange: '#E98B2A',
  veg: '#5E9E4A',
  galv: '#8E9AA3',
  oat: '#CDB98A',
});
