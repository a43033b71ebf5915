// The page around the program: it checks that the browser can run it, lays
// out the picture and the page's controls, loads the program of its own build
// and hands it the page's key, focus, click, resize and visibility events,
// keeps the settings and a recording to replay in the browser's storage
// where the browser allows it, gives the program audio from the player's
// first gesture on, and goes to full screen and back. Everything else is the
// program's own (boxing.BUILD.js and its WebAssembly module).
"use strict";

(function () {
  const BUILD = document.currentScript.dataset.build;
  const canvas = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const note = document.getElementById("note");
  const message = document.getElementById("message");
  const recordButton = document.getElementById("record");
  const replayButton = document.getElementById("replay");
  const replayFile = document.getElementById("replay-file");
  const screenshotButton = document.getElementById("screenshot");
  const fullScreenButton = document.getElementById("full-screen");

  // The game's page, 640x480, at a whole factor of device pixels no larger
  // than the program's largest canvas; the room the page's controls need
  // below or beside it, in CSS pixels.
  const PAGE_WIDTH = 640, PAGE_HEIGHT = 480;
  const LARGEST_FACTOR = 6;
  const STRIP_BELOW = 40, STRIP_BESIDE = 136;
  // A recording of a whole game is some tens of kilobytes; the page opens
  // nothing larger than this.
  const LARGEST_RECORDING = 4 * 1024 * 1024;
  const SETTINGS_KEY = "boxing.conf";
  const REPLAY_KEY = "boxing-replay";

  let started = false;
  let ended = false;
  // The player has pressed a key of the game: leaving now loses something.
  let played = false;
  // The page goes away on its own (a replay, starting again): no warning.
  let leaving = false;
  let replaying = false;

  function call(name, types, values, returns = null) {
    return Module.ccall(name, returns, ["number", ...types], [Module.host, ...values]);
  }

  // ---------------------------------------------------------------- messages

  // Shows text in place of the game, with buttons ([label, action, id]) for
  // what there is to do about it; a line "link:URL" is a link.
  function say(text, ...buttons) {
    canvas.hidden = true;
    controls.hidden = true;
    message.replaceChildren();
    for (const line of text.split("\n")) {
      const paragraph = document.createElement("p");
      if (line.startsWith("link:")) {
        const link = document.createElement("a");
        link.href = line.slice(5);
        link.textContent = line.slice(5);
        link.target = "_blank";
        link.rel = "noopener";
        paragraph.append(link);
      } else {
        paragraph.textContent = line;
      }
      message.append(paragraph);
    }
    for (const [label, action, id] of buttons) {
      const button = document.createElement("button");
      button.type = "button";
      button.id = id || "";
      button.textContent = label;
      button.addEventListener("click", action);
      message.append(button);
    }
    message.hidden = false;
    message.querySelector("button")?.focus();
  }

  function startAgain() {
    leaving = true;
    location.reload();
  }

  // A quiet line among the page's controls for a while; the pause's own line
  // comes back after it.
  let noteTimer = 0;
  let noting = false;
  function tell(text, seconds = 8) {
    console.info("boxing: " + text);
    noting = true;
    note.textContent = text;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => {
      noting = false;
      showPause();
    }, seconds * 1000);
    showControls();
  }

  // ---------------------------------------------------------------- storage

  // The browser's storage, or null where it has none for this page or
  // refuses it (site data blocked).
  function storage(name) {
    try {
      const store = window[name];
      store.getItem(SETTINGS_KEY);
      return store;
    } catch (error) {
      return null;
    }
  }

  let toldOfStorage = false;
  function storageProblem(text) {
    if (!toldOfStorage) {
      toldOfStorage = true;
      tell(text, 10);
    }
  }

  const NO_STORAGE = "This browser keeps no data for this page: the settings last for this visit.";

  // The settings text of the desktop's boxing.conf, which the program reads
  // and writes back when the controls screen changes it.
  function storedSettings() {
    const store = storage("localStorage");
    if (!store) {
      storageProblem(NO_STORAGE);
      return null;
    }
    return store.getItem(SETTINGS_KEY);
  }
  function keepSettings(text) {
    const store = storage("localStorage");
    if (!store) {
      storageProblem(NO_STORAGE);
      return;
    }
    try {
      store.setItem(SETTINGS_KEY, text);
    } catch (error) {
      storageProblem("The browser's storage for this page is full: the settings last for " +
        "this visit (" + error.name + ").");
    }
  }

  // ---------------------------------------------------------------- layout

  // The picture in an area of the page (CSS pixels): at the largest whole
  // factor of device pixels that fits, or shrunk to fit an area too small
  // for one device pixel a pixel (the only factor that is not whole).
  function fit(width, height, ratio) {
    const factor = Math.min(LARGEST_FACTOR, Math.floor(Math.round(width * ratio) / PAGE_WIDTH),
      Math.floor(Math.round(height * ratio) / PAGE_HEIGHT));
    if (factor >= 1) {
      return { factor, canvas: [PAGE_WIDTH * factor, PAGE_HEIGHT * factor],
        width: PAGE_WIDTH * factor / ratio, height: PAGE_HEIGHT * factor / ratio };
    }
    const scale = Math.max(0, Math.min(width / PAGE_WIDTH, height / PAGE_HEIGHT));
    return { factor: 0, canvas: [PAGE_WIDTH, PAGE_HEIGHT], width: PAGE_WIDTH * scale,
      height: PAGE_HEIGHT * scale };
  }

  // Where the picture and the controls' strip go in a page of width x
  // height CSS pixels: the strip below the picture, else beside it, where
  // the picture keeps its size there; else over the picture's foot, shown
  // only now and then. The picture is in the middle of what is left.
  function pageLayout(width, height, ratio) {
    const whole = fit(width, height, ratio);
    const places = [["below", width, height - STRIP_BELOW], ["beside", width - STRIP_BESIDE, height]];
    let [side, areaWidth, areaHeight] = ["over", width, height];
    let picture = whole;
    for (const [place, placeWidth, placeHeight] of places) {
      const there = placeWidth > 0 && placeHeight > 0 && fit(placeWidth, placeHeight, ratio);
      if (there && there.width >= whole.width - 0.01) {
        [side, areaWidth, areaHeight, picture] = [place, placeWidth, placeHeight, there];
        break;
      }
    }
    // On a whole device pixel, so that every page pixel is a block of them.
    const snap = (value) => Math.floor(Math.max(0, value) * ratio) / ratio;
    const strip = side === "below" ? { left: 0, top: areaHeight, width, height: height - areaHeight } :
      side === "beside" ? { left: areaWidth, top: 0, width: width - areaWidth, height } :
        { left: 0, top: null, width, height: null };
    return { side, strip, factor: picture.factor, canvas: picture.canvas,
      picture: { left: snap((areaWidth - picture.width) / 2), top: snap((areaHeight - picture.height) / 2),
        width: picture.width, height: picture.height } };
  }

  const px = (value) => (value === null ? "" : value + "px");

  function layOut() {
    const layout = pageLayout(window.innerWidth, window.innerHeight, window.devicePixelRatio || 1);
    Object.assign(canvas.style, { left: px(layout.picture.left), top: px(layout.picture.top),
      width: px(layout.picture.width), height: px(layout.picture.height) });
    canvas.classList.toggle("shrunk", layout.factor === 0);
    controls.classList.remove("below", "beside", "over");
    controls.classList.add(layout.side);
    Object.assign(controls.style, { left: px(layout.strip.left), top: px(layout.strip.top),
      bottom: layout.side === "over" ? "0px" : "", width: px(layout.strip.width),
      height: px(layout.strip.height) });
    Module.canvasSize = layout.canvas;
    if (Module.host && !ended) {
      call("web_resize", ["number", "number"], layout.canvas);
    }
  }

  // The strip over the picture shows while the game is paused, the pointer
  // has just moved, or the page has something to say.
  let pointerTimer = 0;
  let pointerMoved = false;
  function showControls() {
    controls.classList.toggle("shown", paused || pointerMoved || noting);
  }
  function onPointerMove() {
    pointerMoved = true;
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(() => {
      pointerMoved = false;
      showControls();
    }, 2500);
    showControls();
  }

  // ---------------------------------------------------------------- pause

  // Whether Pause holds the game, as the program says; a hidden tab holds it
  // the same way, so that the round clock stops while nobody watches.
  let paused = false;
  let pausedByHiding = false;
  function showPause() {
    if (!noting) {
      note.textContent = !paused ? "" : (pausedByHiding ? "Paused while the page was hidden. " :
        "Paused. ") + "Press any key to go on (Tab reaches the page's controls).";
    }
    showControls();
  }
  function followPause() {
    if (!Module.host || ended) {
      return;
    }
    const now = call("web_paused", [], [], "number") !== 0;
    if (now !== paused) {
      paused = now;
      pausedByHiding = pausedByHiding && paused;
      document.documentElement.dataset.paused = String(paused);
      showPause();
    }
  }
  function onVisibility() {
    if (document.hidden && Module.host && !ended) {
      call("web_hidden", [], []);
      pausedByHiding = !paused;
      followPause();
    }
  }

  // ---------------------------------------------------------------- checks

  // What keeps this browser or this server from running the program, or
  // null; final: nothing this page can do about it.
  function whatIsMissing() {
    if (typeof WebAssembly !== "object") {
      return { final: true, text: "This browser cannot run WebAssembly, which the game is made of.\n" +
        "Please open the page in a current browser." };
    }
    if (self.crossOriginIsolated && typeof SharedArrayBuffer === "function") {
      return null;
    }
    if (!window.isSecureContext) {
      const here = new URL(location.href);
      return { final: true, text: "The game needs threads (SharedArrayBuffer), which a browser " +
        "gives only to a secure page,\nand this page came over plain http from " + here.host +
        ", which the browser does not trust.\nOpen the game through https, or on the computer " +
        "that serves it as\nlink:http://localhost" + (here.port ? ":" + here.port : "") + "/" };
    }
    let framed = false;
    try {
      framed = window.top !== window.self && window.top.location.origin !== location.origin;
    } catch (error) {
      framed = true;
    }
    if (framed) {
      return { final: true, text: "The game needs threads (SharedArrayBuffer), which the " +
        "browser does not give a page\nshown inside another site's page. Open the game on " +
        "a page of its own:\nlink:" + location.href };
    }
    if (self.crossOriginIsolated) {
      return { final: true, text: "This browser cannot run the game's threads " +
        "(SharedArrayBuffer).\nPlease open the page in a current browser." };
    }
    return { final: false, text: "The game needs threads (SharedArrayBuffer), which the browser " +
      "gives a page\nonly when the server sends it with the headers\n" +
      "Cross-Origin-Opener-Policy: same-origin and\n" +
      "Cross-Origin-Embedder-Policy: require-corp.\n" +
      "This page came without them." };
  }

  // Why a file is not a recording this page can play, or null.
  function recordingProblem(text) {
    const first = text.replace(/^\uFEFF/, "").split("\n", 1)[0].replace(/\r$/, "");
    if (!/^boxing-recording \d+$/.test(first) || text.includes("\0")) {
      return "is not a recording of this game";
    }
    return null;
  }

  // ---------------------------------------------------------------- keys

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

  // The page's own keys, which never reach the game: Alt+R saves the
  // recording, Alt+O opens one, and while the game is paused Tab goes to the
  // page's controls.
  function pageKey(event) {
    const altAlone = event.altKey && !event.ctrlKey && !event.shiftKey;
    if (altAlone && (event.code === "KeyR" || event.code === "KeyO")) {
      if (!event.repeat) {
        (event.code === "KeyR" ? saveRecording : chooseRecording)();
      }
      return true;
    }
    if (paused && event.key === "Tab" && !event.altKey && !event.ctrlKey) {
      recordButton.focus();
      return true;
    }
    return false;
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
    // A control of the page has the keyboard: its keys are the browser's,
    // and Escape gives them back to the game.
    if (controls.contains(event.target)) {
      if (down && event.key === "Escape") {
        event.preventDefault();
        canvas.focus();
      }
      return;
    }
    if (down && pageKey(event)) {
      event.preventDefault();
      return;
    }
    if (down) {
      startAudio();
    }
    const answer = call("web_key_event", ["number", "number", "string", "string", "number"],
      [down ? 1 : 0, event.repeat ? 1 : 0, event.code, event.key, modifiers(event)], "number");
    if (answer !== 0) {
      event.preventDefault();
      played = played || (down && !replaying);
    }
  }

  function onFocus(on) {
    if (Module.host && !ended) {
      call("web_focus", ["number"], [on ? 1 : 0]);
    }
  }

  function onClick(event) {
    startAudio();
    canvas.focus();
    if (Module.host && !ended && event.button === 0) {
      // The canvas's own pixels, however large the page shows it.
      const x = Math.floor(event.offsetX * canvas.width / canvas.clientWidth);
      const y = Math.floor(event.offsetY * canvas.height / canvas.clientHeight);
      call("web_click", ["number", "number"], [x, y]);
    }
  }

  // ---------------------------------------------------------------- controls

  function saveRecording() {
    if (!Module.host) {
      return;
    }
    if (replaying) {
      tell("This session is a replay: it records nothing.");
      return;
    }
    call("web_download_recording", [], []);
  }

  function chooseRecording() {
    replayFile.value = "";
    replayFile.click();
  }

  // A recording to play is checked first: anything else leaves the game as
  // it is. The page keeps it for its next load, which plays it from its
  // start.
  function replay(file) {
    if (!file) {
      return;
    }
    if (file.size > LARGEST_RECORDING) {
      tell(`${file.name} is too large to be a recording of this game ` +
        `(${(file.size / 1048576).toFixed(1)} MB): the game goes on.`);
      return;
    }
    file.text().then((text) => {
      const problem = recordingProblem(text);
      if (problem) {
        tell(`${file.name} ${problem}: the game goes on.`);
        return;
      }
      const store = storage("sessionStorage");
      if (!store) {
        tell("This browser keeps no data for this page, and a replay must keep the " +
          "recording while the page loads again: the game goes on.", 12);
        return;
      }
      try {
        store.setItem(REPLAY_KEY, text);
      } catch (error) {
        tell(`${file.name} does not fit the browser's storage for this page ` +
          `(${error.name}): the game goes on.`, 12);
        return;
      }
      leaving = true;
      location.reload();
    }, (error) => tell(`${file.name} could not be read (${error.name}): the game goes on.`));
  }

  // ---------------------------------------------------------------- the program

  const Module = {
    canvas: canvas,
    canvasSize: [PAGE_WIDTH, PAGE_HEIGHT],
    // The program's files are named by the build, as this page is.
    locateFile: (path, prefix) => prefix + path.replace(/^boxing\./, "boxing." + BUILD + "."),
    print: (text) => console.log(text),
    // Standard error: where the desktop reports a saved screenshot or the
    // runtime-error dialog's text.
    printErr: (text) => console.warn(text),
    storedSettings,
    keepSettings,
    onAbort: (what) => {
      ended = true;
      say("The game stopped unexpectedly: " + what, ["Start again", startAgain]);
    },
    onHostStarted: () => {
      started = true;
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
      const buttons = [["Start again", startAgain]];
      if (Module.host && !replaying) {
        buttons.push(["Save the recording", saveRecording, "save-recording"]);
      }
      say("The game has ended." + why, ...buttons);
      document.documentElement.dataset.ended = String(exitCode);
    },
  };
  window.Module = Module;

  // An error before the program has started would leave the page black.
  function failedToStart(what) {
    if (!started && !ended) {
      ended = true;
      say("The game could not start: " + what + "\nReload the page; if the server is being " +
        "updated, try again in a minute.", ["Reload", startAgain]);
    }
  }
  window.addEventListener("error", (event) => failedToStart(event.message));
  window.addEventListener("unhandledrejection", (event) =>
    failedToStart(String(event.reason && event.reason.message || event.reason)));

  // The service worker keeps the site for offline play and adds the
  // isolation headers where the server sends none: a page that came without
  // them is loaded once more through it before the page gives up. The page's
  // history entry remembers that it tried, whatever the browser's storage.
  // (A load of its own, not a reload: after the browser's reload button a
  // reload of the page's own never comes.)
  function serviceWorker() {
    try {
      if (window.isSecureContext && navigator.serviceWorker) {
        return navigator.serviceWorker;
      }
    } catch (error) {
      // No service worker where site data is blocked.
    }
    return null;
  }
  const workers = serviceWorker();
  const worker = workers ? Promise.race([
    workers.register("sw.js").then(() => workers.ready),
    new Promise((resolve, reject) => setTimeout(() => reject(new Error("no worker")), 20000)),
  ]) : Promise.reject(new Error("no service worker"));
  const missing = whatIsMissing();
  const triedReload = history.state && history.state.boxingReloaded === true;
  if (missing) {
    worker.catch(() => {});
    if (missing.final || triedReload) {
      say(missing.text);
    } else {
      worker.then(() => {
        history.replaceState({ boxingReloaded: true }, "");
        leaving = true;
        location.replace(location.href);
      }, () => say(missing.text));
    }
    return;
  }
  // A new build on the server is fetched in the background, for the next load.
  worker.then((registration) => registration.update()).catch(() => {});
  if (triedReload) {
    history.replaceState(null, "");
  }

  // A recording to replay, handed over by the load before.
  const session = storage("sessionStorage");
  const handedOver = session && session.getItem(REPLAY_KEY);
  if (typeof handedOver === "string") {
    session.removeItem(REPLAY_KEY);
    Module.recordingToReplay = handedOver;
    replaying = true;
  }

  layOut();
  window.addEventListener("keydown", (event) => onKey(true, event));
  window.addEventListener("keyup", (event) => onKey(false, event));
  window.addEventListener("resize", layOut);
  window.addEventListener("focus", () => onFocus(true));
  window.addEventListener("blur", () => onFocus(false));
  document.addEventListener("visibilitychange", onVisibility);
  document.addEventListener("pointermove", onPointerMove);
  setInterval(followPause, 200);
  canvas.addEventListener("mousedown", onClick);
  window.addEventListener("beforeunload", (event) => {
    if (played && !ended && !leaving) {
      event.preventDefault();
      event.returnValue = "";
    }
  });
  screenshotButton.addEventListener("click", () => {
    if (Module.host && !ended) {
      call("web_screenshot", [], []);
    }
  });
  recordButton.addEventListener("click", saveRecording);
  replayButton.addEventListener("click", chooseRecording);
  replayFile.addEventListener("change", () => replay(replayFile.files[0]));
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    replay(event.dataTransfer.files[0]);
  });
  fullScreenButton.addEventListener("click", () => {
    startAudio();
    toggleFullScreen();
  });
  // A click on a control leaves the keyboard with the game.
  controls.addEventListener("click", (event) => {
    if (event.detail > 0) {
      canvas.focus();
    }
  });

  const script = document.createElement("script");
  script.src = "boxing." + BUILD + ".js";
  script.onerror = () => {
    ended = true;
    say("The game's program (boxing." + BUILD + ".js) could not be loaded from the server.\n" +
      "Reload the page; if the server is being updated, try again in a minute.",
    ["Try again", startAgain]);
  };
  document.body.append(script);
})();
