// The page around the program: it checks that the browser can run it, loads
// it, hands it the page's key, focus, click and resize events, gives it
// audio from the player's first gesture on, and goes to full screen and
// back. Everything else is the program's own (boxing.js and boxing.wasm).
"use strict";

(function () {
  const canvas = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const message = document.getElementById("message");
  const fullScreenButton = document.getElementById("full-screen");
  const screenshotButton = document.getElementById("screenshot");
  const recordButton = document.getElementById("record");
  const replayButton = document.getElementById("replay");
  const replayFile = document.getElementById("replay-file");
  let ended = false;

  // Shows text in place of the game, with a button when there is something
  // to do about it.
  function say(text, buttonText, action) {
    canvas.hidden = true;
    controls.hidden = true;
    message.replaceChildren();
    for (const line of text.split("\n")) {
      const paragraph = document.createElement("p");
      paragraph.textContent = line;
      paragraph.style.margin = "0";
      message.append(paragraph);
    }
    if (buttonText) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = buttonText;
      button.addEventListener("click", action);
      message.append(button);
      button.focus();
    }
    message.hidden = false;
  }

  function startAgain() {
    location.reload();
  }

  // What this browser or this server lacks for the program; null when
  // nothing.
  function whatIsMissing() {
    if (typeof WebAssembly !== "object") {
      return "This browser cannot run WebAssembly, which the game is made of.\n" +
        "Please open the page in a current browser.";
    }
    if (typeof SharedArrayBuffer !== "function" || !self.crossOriginIsolated) {
      return "The game needs threads (SharedArrayBuffer), which the browser gives a page\n" +
        "only when the server sends it with the headers\n" +
        "Cross-Origin-Opener-Policy: same-origin and\n" +
        "Cross-Origin-Embedder-Policy: require-corp.\n" +
        "This page came without them.";
    }
    return null;
  }

  function deviceSize() {
    const ratio = window.devicePixelRatio || 1;
    return [Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio)];
  }

  // Browsers play sound only after the player has pressed a key or clicked.
  function startAudio() {
    if (!Module.audio && typeof AudioContext === "function") {
      Module.audio = new AudioContext();
    }
    if (Module.audio && Module.audio.state === "suspended") {
      Module.audio.resume();
    }
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  const Shift = 1, Ctrl = 2, Alt = 4, AltGraph = 8, CapsLock = 16, NumLock = 32;

  function modifiers(event) {
    return (event.shiftKey ? Shift : 0) | (event.ctrlKey ? Ctrl : 0) |
      (event.altKey ? Alt : 0) | (event.getModifierState("AltGraph") ? AltGraph : 0) |
      (event.getModifierState("CapsLock") ? CapsLock : 0) |
      (event.getModifierState("NumLock") ? NumLock : 0);
  }

  function onKey(down, event) {
    if (!Module.host || ended || event.isComposing) {
      return;
    }
    // The system's key (Command, Windows) with another keeps the browser's
    // and the system's shortcuts.
    if (event.metaKey && !event.code.startsWith("Meta")) {
      return;
    }
    if (down) {
      startAudio();
    }
    const answer = Module.ccall("web_key_event", "number",
      ["number", "number", "number", "string", "string", "number"],
      [Module.host, down ? 1 : 0, event.repeat ? 1 : 0, event.code, event.key, modifiers(event)]);
    if (answer !== 0) {
      event.preventDefault();
    }
  }

  function onResize() {
    if (Module.host && !ended) {
      const [width, height] = deviceSize();
      Module.ccall("web_resize", null, ["number", "number", "number"], [Module.host, width, height]);
    }
  }

  function onFocus(on) {
    if (Module.host && !ended) {
      Module.ccall("web_focus", null, ["number", "number"], [Module.host, on ? 1 : 0]);
    }
  }

  function onClick(event) {
    startAudio();
    canvas.focus();
    if (Module.host && !ended && event.button === 0) {
      const ratio = window.devicePixelRatio || 1;
      Module.ccall("web_click", null, ["number", "number", "number"],
        [Module.host, Math.floor(event.offsetX * ratio), Math.floor(event.offsetY * ratio)]);
    }
  }

  const Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    // Standard error: where the desktop reports a saved screenshot or the
    // runtime-error dialog's text.
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      ended = true;
      say("The game stopped unexpectedly: " + what, "Start again", startAgain);
    },
    onHostStarted: () => {
      canvas.focus();
      // The first frame shows the game: a browser test may look from now on.
      document.documentElement.dataset.started = "true";
    },
    onProgramEnd: (exitCode, failure) => {
      ended = true;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      }
      const why = exitCode === 0 ? "" : exitCode === 3 ?
        "\nThe replay took another way than the recording." :
        "\n" + (failure || "It ended with code " + exitCode + ".");
      say("The game has ended." + why, "Start again", startAgain);
      document.documentElement.dataset.ended = String(exitCode);
    },
  };
  window.Module = Module;

  // The service worker keeps the site for offline play and adds the
  // isolation headers where the server sends none: a page that came without
  // them is loaded once more through it before the page gives up.
  const worker = "serviceWorker" in navigator && window.isSecureContext ?
    Promise.race([
      navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready),
      new Promise((resolve, reject) => setTimeout(() => reject(new Error("no worker")), 3000)),
    ]) :
    Promise.reject(new Error("no service worker"));
  const missing = whatIsMissing();
  if (missing) {
    worker.then(() => {
      if (sessionStorage.getItem("boxing-reloaded")) {
        say(missing);
      } else {
        sessionStorage.setItem("boxing-reloaded", "1");
        location.reload();
      }
    }, () => say(missing));
    return;
  }
  worker.catch(() => {});
  sessionStorage.removeItem("boxing-reloaded");
  window.addEventListener("keydown", (event) => onKey(true, event));
  window.addEventListener("keyup", (event) => onKey(false, event));
  window.addEventListener("resize", onResize);
  window.addEventListener("focus", () => onFocus(true));
  window.addEventListener("blur", () => onFocus(false));
  canvas.addEventListener("mousedown", onClick);
  screenshotButton.addEventListener("click", () => {
    if (Module.host && !ended) {
      Module.ccall("web_screenshot", null, ["number"], [Module.host]);
    }
    canvas.focus();
  });
  recordButton.addEventListener("click", () => {
    if (Module.host && !ended) {
      Module.ccall("web_download_recording", null, ["number"], [Module.host]);
    }
    canvas.focus();
  });
  // A recording to play is kept for the page's next load, which plays it
  // from its start.
  function replay(file) {
    if (file) {
      file.text().then((text) => {
        sessionStorage.setItem("boxing-replay", text);
        location.reload();
      });
    }
  }
  replayButton.addEventListener("click", () => replayFile.click());
  replayFile.addEventListener("change", () => replay(replayFile.files[0]));
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    replay(event.dataTransfer.files[0]);
  });
  fullScreenButton.addEventListener("click", () => {
    startAudio();
    toggleFullScreen();
    canvas.focus();
  });

  const script = document.createElement("script");
  script.src = "boxing.js";
  script.onerror = () => say("The game's program (boxing.js) could not be loaded.", "Try again",
    startAgain);
  document.body.append(script);
})();
