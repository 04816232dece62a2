/*
 * Builds the JavaScript that lets a page call commands and receive events through fetch. Both
 * functions put their own constants in front of one shared body, which defines invoke, listen and
 * emit and fixes them on the window. A listener is stored under a number before the shell is told
 * of it, and that number comes back with an event to find the handler. Once the document is parsed
 * and the listen calls made so far have settled, the script signals ready, so waiting events find
 * their handlers registered.
 */
#include "qv/shell/bridge.hpp"

namespace qv::shell {
namespace {

// Shared by both bridges. Expects: BASE (IPC address prefix), DOC (this
// document's id), HEADERS() (extra request headers), SIGNAL_READY() (tells the
// shell the document listens).
constexpr const char* kCore = R"js(
  const handlers = new Map();
  const pending = new Set();
  let nextId = 1;
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  const text = (e) => (e && e.message ? e.message : String(e));

  async function invoke(cmd, args, options) {
    // WebKitGTK crashes reading a Blob request body: send its bytes instead.
    if (typeof Blob !== "undefined" && args instanceof Blob) args = await args.arrayBuffer();
    const raw = isBytes(args);
    const headers = new Headers(options && options.headers ? options.headers : undefined);
    for (const [k, v] of HEADERS()) headers.set(k, v);
    headers.set("Content-Type", raw ? "application/octet-stream" : "application/json");
    let res;
    try {
      res = await fetch(BASE + encodeURIComponent(cmd), {
        method: "POST",
        headers,
        body: raw ? args : JSON.stringify(args === undefined ? {} : args),
      });
    } catch (e) {
      throw "IPC request " + cmd + " failed: " + text(e);
    }
    const type = res.headers.get("Content-Type") || "";
    if (res.ok) {
      if (!type.startsWith("application/json")) return await res.arrayBuffer();
      const body = await res.text();
      return body ? JSON.parse(body) : null;
    }
    const body = await res.text();
    try {
      throw JSON.parse(body);
    } catch (e) {
      if (typeof e === "string") throw e;
      throw body || "IPC request " + cmd + " failed with status " + res.status;
    }
  }

  async function listen(event, handler) {
    const id = nextId++;
    handlers.set(id, handler);
    const call = invoke("plugin:event|listen", { event, handler: id });
    pending.add(call);
    try {
      await call;
    } catch (e) {
      handlers.delete(id);
      throw e;
    } finally {
      pending.delete(call);
    }
    return () => {
      handlers.delete(id);
      return invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
    };
  }

  const emit = (event, payload) => invoke("plugin:event|emit", { event, payload });
  const emitTo = (target, event, payload) => invoke("plugin:event|emit_to", { target, event, payload });

  function deliver(event, payload, ids) {
    for (const id of ids) {
      const handler = handlers.get(id);
      if (!handler) continue;
      try {
        handler({ event, id, payload });
      } catch (e) {
        console.error(e);
      }
    }
  }

  const ready = () => Promise.allSettled([...pending]).then(SIGNAL_READY);
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", ready, { once: true });
  else ready();

  const fixed = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false, enumerable: false });
  fixed("__QUORVEL__", Object.freeze({ invoke, listen, emit, emitTo, ipc: BASE }));
  fixed("__QUORVEL_DELIVER__", deliver);
)js";

}  // namespace

// The constants must come before the shared body inside the same function. The body reads BASE
// while it runs and may signal ready at once, and a const read before its declaration throws.
std::string window_bridge_script() {
    // A second injection returns early and so keeps the handlers and numbers already in use. The
    // document id is new for each load; handler numbers restart at 1, so the id tells a reloaded
    // page's listener 1 from the former one.
    return std::string(R"js((() => {
  "use strict";
  if (window.__QUORVEL__) return;
  const BASE = "ipc://localhost/";
  const DOC = crypto.randomUUID();
  const HEADERS = () => [["X-Qv-Page", DOC]];
  const SIGNAL_READY = () => {
    try {
      window.webkit.messageHandlers.qvReady.postMessage(DOC);
    } catch (e) {}
  };)js") + kCore + "})();\n";
}

// The token from the address is kept in sessionStorage, so a reload in the same tab works without
// it in the query. If storage throws, a token read from the query is still used.
std::string http_bridge_script() {
    // Here the ready signal is itself the event loop: it polls, hands over what arrived and polls
    // again until the server answers 403. A failed request or an unreadable answer waits 1000 ms
    // first, which keeps a stopped server from causing a tight loop. The delivery function is
    // looked up on the window at call time, since the shared body defines it later.
    return std::string(R"js((() => {
  "use strict";
  if (window.__QUORVEL__) return;
  const BASE = location.origin + "/__ipc/";
  const params = new URLSearchParams(location.search);
  let token = params.get("token") || "";
  try {
    if (token) sessionStorage.setItem("quorvel.serve.token", token);
    else token = sessionStorage.getItem("quorvel.serve.token") || "";
  } catch (e) {}
  const DOC = crypto.randomUUID();
  const HEADERS = () => [["X-Qv-Token", token], ["X-Qv-Page", DOC]];
  // Events wait for this page on the server; each poll takes what is there.
  const SIGNAL_READY = async () => {
    for (;;) {
      try {
        // A POST: the browser sends the page's Origin, which the server checks.
        const res = await fetch("/__events?page=" + DOC, {
          method: "POST",
          headers: new Headers(HEADERS()),
          cache: "no-store",
        });
        if (res.status === 403) return;
        for (const e of await res.json()) window.__QUORVEL_DELIVER__(e.event, e.payload, e.handlers);
      } catch (err) {
        await new Promise((r) => setTimeout(r, 1000));
      }
    }
  };)js") + kCore + "})();\n";
}

}  // namespace qv::shell
