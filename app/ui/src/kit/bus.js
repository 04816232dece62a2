// In-page event bus, the hash navigator and debounce.

const table = new Map();

export const bus = {
  on(name, listener) {
    if (!table.has(name)) table.set(name, []);
    table.get(name).push(listener);
    return () => {
      const list = table.get(name);
      const i = list ? list.indexOf(listener) : -1;
      if (i >= 0) list.splice(i, 1);
    };
  },
  emit(name, ...args) {
    // A throwing listener stops the rest of this emit.
    for (const fn of [...(table.get(name) ?? [])]) fn(...args);
  },
};

export function navigate(path) {
  const target = String(path).startsWith('#') ? String(path) : '#' + path;
  if (location.hash === target) {
    bus.emit('route');
    return;
  }
  location.hash = target;
}

export function openCounty(code) {
  bus.emit('county:open', code);
}

export function debounce(fn, ms) {
  let timer = null;
  return (...args) => {
    clearTimeout(timer);
    timer = setTimeout(() => fn(...args), ms);
  };
}
