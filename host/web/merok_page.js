// The page around a graphical program built for the browser: it shows the
// program's screen on the canvas, queues the mouse and the keyboard for the
// program's backend (web_backend.cpp), plays the speaker, and keeps the
// program's current folder in step with the user's folder: a folder on disk
// opened with the File System Access API, or the folder kept in the browser
// (the origin-private file system). Without a program named in the address
// it is the start page: what the programs are, and which folder to use.
'use strict';

(function () {
  const DIR = '/merok';  // the program's current folder in its own file system
  const SHELL_FILES = ['MEROK.KEY', 'ICONS.DAT', 'ICON.TMP', 'MEROK.PAL'];
  const SAMPLE_FILES = ['MEROK.KEY', 'ICONS.DAT', 'MEROK.PAL'];  // in sample/, made by the build
  const DATA_FILES = window.MEROK_DATA_FILES || [];  // in index.html, made by the build
  const KNOWN_FILES = SHELL_FILES.concat(DATA_FILES);
  const PROGRAMS = ['hotcmd', 'pixsmith'];
  const BROWSER_FOLDER = 'merok';  // its name inside the origin-private file system (index.html)

  // Event numbers shared with the backend.
  const EV = { move: 1, down: 2, up: 3, key: 4, blur: 5, close: 6 };
  // Modifier bits shared with the key table (host/key_table.h).
  const MOD = { shift: 1, ctrl: 2, alt: 4, numLock: 8, altGr: 16 };
  const SUBPIXEL = 16;  // pointer positions go to the backend in 1/16 CSS pixels
  const REVEALED_COLOURS = 8;  // a picture still blacked out shows one colour

  // The mouse and keys of each program, as the README's "Using the programs".
  const HELP = {
    hotcmd: 'Click a row\'s field (F01 … F12) and type its DOS command line: Enter keeps it, Esc drops it, ' +
            'Backspace erases. Click a lamp to switch the key on or off. SAVE writes MEROK.KEY after asking, ' +
            'INFO pages through a short help, EXIT leaves without saving.',
    pixsmith: 'Pick a colour below the canvas and paint cells with the left button (the right or the middle ' +
              'button paints colour 2, the background of new icons); drag for strokes. The panel browses ' +
              '(Previous, Next), fills, adds, deletes the last icon, copies to and pastes from ICON.TMP, ' +
              'loads and saves ICONS.DAT (after asking) and quits without saving.',
  };

  const params = new URLSearchParams(location.search);
  let program = PROGRAMS.includes(params.get('program')) ? params.get('program') : null;

  // Points of the page's start on its timeline (the benchmark shows them).
  function mark(name) { if (performance.mark) performance.mark('merok: ' + name); }

  // The program's code and data files (asked for by index.html).
  function loadEarly(name) { return window.merokLoad(name); }
  async function fetchBytes(url) {
    try {
      const response = await fetch(url);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (e) {
      return null;
    }
  }

  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  // The screen as the program's machine gives it, at its own pixels; the
  // canvas shows it scaled.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  // The screen as the program's machine gives it when its display opens:
  // its pixels, and the height a 4:3 monitor shows them at.
  let screen = null;
  let picture = null;
  const startPage = document.getElementById('start');
  const app = document.getElementById('app');
  const frame = document.getElementById('frame');
  const endedPanel = document.getElementById('ended');
  const statusLine = document.getElementById('status');
  const helpLine = document.getElementById('help');
  const restartButton = document.getElementById('restart');
  const openFolderButton = document.getElementById('open-folder');
  const browserFolderButton = document.getElementById('use-browser-folder');
  const importLabel = document.getElementById('import-label');
  const importInput = document.getElementById('import');
  const downloads = document.getElementById('downloads');
  const muteBox = document.getElementById('mute');

  function sameName(a, b) { return a.toLowerCase() === b.toLowerCase(); }
  function knownName(name) { return KNOWN_FILES.some((k) => sameName(k, name)); }

  // ---- The canvas: at the monitor's proportions, as large as the page allows ----

  function takeScreen(width, height, aspectHeight) {
    if (screen && screen.width === width && screen.height === height && screen.aspectHeight === aspectHeight) return;
    screen = { width, height, aspectHeight };
    source.width = width;
    source.height = height;
    picture = sourceContext.createImageData(width, height);
    fitCanvas();
  }

  // The canvas's size is chosen in the device's pixels, and it holds as many:
  // the page draws every one of them itself.
  function fitCanvas() {
    if (!screen) return;
    const dpr = window.devicePixelRatio || 1;
    const ratio = screen.width / screen.aspectHeight;
    // A width of whole steps gives a whole height too.
    const step = screen.width / gcd(screen.width, screen.aspectHeight);
    const header = document.querySelector('#app header').offsetHeight;
    // The panel under the screen or beside it, whichever leaves the larger screen.
    let best = null;
    for (const side of [false, true]) {
      app.classList.toggle('side', side);
      const panel = document.getElementById('panel');
      const roomW = Math.max(160, window.innerWidth - 16 - (side ? panel.offsetWidth + 8 : 0)) * dpr;
      const roomH = Math.max(120, window.innerHeight - header - 8 - (side ? 0 : panel.offsetHeight)) * dpr;
      const w = Math.max(step, Math.floor(Math.min(roomW, roomH * ratio) / step) * step);
      if (!best || w > best.w) best = { side, w };
    }
    app.classList.toggle('side', best.side);
    const w = best.w;
    const h = Math.round(w / ratio);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    canvas.style.width = (w / dpr) + 'px';
    canvas.style.height = (h / dpr) + 'px';
    draw();
  }
  function gcd(a, b) { return b ? gcd(b, a % b) : a; }
  window.addEventListener('resize', fitCanvas);
  // A window moved to a screen of another pixel ratio, or the page zoomed.
  (function watchRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', () => { fitCanvas(); watchRatio(); }, { once: true });
  })();

  // Every screen pixel is shown the same size: blown up by whole factors with
  // hard edges to at least the canvas's size, then scaled smoothly to it, so
  // no more than a pixel's edge is blurred; a whole multiple is drawn hard
  // edged alone, and a canvas smaller than the screen is scaled smoothly.
  let sharp = null;
  let revealed = false;   // the program's picture has been revealed
  let revealedAt = 0;     // and was drawn then (performance.now())
  function draw() {
    if (!screen || !picture) return;
    const w = canvas.width, h = canvas.height;
    const kx = Math.max(1, Math.ceil(w / screen.width));
    const ky = Math.max(1, Math.ceil(h / screen.height));
    let from = source;
    if (w === kx * screen.width && h === ky * screen.height) {
      context.imageSmoothingEnabled = false;
    } else {
      if (kx > 1 || ky > 1) {
        if (!sharp) sharp = document.createElement('canvas');
        if (sharp.width !== kx * screen.width || sharp.height !== ky * screen.height) {
          sharp.width = kx * screen.width;
          sharp.height = ky * screen.height;
        }
        const c = sharp.getContext('2d');
        c.imageSmoothingEnabled = false;
        c.drawImage(source, 0, 0, sharp.width, sharp.height);
        from = sharp;
      }
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = kx > 1 ? 'low' : 'high';
    }
    context.drawImage(from, 0, 0, w, h);
    if (revealed && !revealedAt) {
      revealedAt = performance.now();
      mark('revealed picture drawn');
    }
  }
  // Whether a picture shows as many colours as a revealed screen does.
  function showsPicture(rgba) {
    const seen = new Set();
    const words = new Uint32Array(rgba.buffer, rgba.byteOffset, rgba.byteLength >> 2);
    for (let i = 0; i < words.length; i++) {
      seen.add(words[i]);
      if (seen.size >= REVEALED_COLOURS) return true;
    }
    return false;
  }

  // ---- The speaker: a square wave, once the page has had a gesture ----

  const speaker = {
    audio: null, osc: null, gain: null, hz: 0,
    wake() {
      if (!this.audio) {
        const Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return;
        this.audio = new Ctx();
        this.osc = this.audio.createOscillator();
        this.osc.type = 'square';
        this.gain = this.audio.createGain();
        this.gain.gain.value = 0;
        this.osc.connect(this.gain).connect(this.audio.destination);
        this.osc.start();
      }
      if (this.audio.state === 'suspended') this.audio.resume();
      this.apply();
    },
    set(hz) { this.hz = hz; this.apply(); },
    apply() {
      if (!this.audio) return;
      const now = this.audio.currentTime;
      const on = this.hz > 0 && this.hz < this.audio.sampleRate / 2 && !muteBox.checked;
      if (on) this.osc.frequency.setValueAtTime(this.hz, now);
      this.gain.gain.setValueAtTime(on ? 0.12 : 0, now);
    },
  };
  muteBox.checked = localStorage.getItem('merok-mute') === '1';
  muteBox.addEventListener('change', () => {
    localStorage.setItem('merok-mute', muteBox.checked ? '1' : '0');
    speaker.apply();
  });
  for (const type of ['pointerdown', 'keydown']) {
    window.addEventListener(type, () => speaker.wake(), { capture: true });
  }

  // ---- Folders ----

  // The folder the program works on: a directory handle (null when the
  // browser keeps no files), its name, and whether it may be written.
  let folder = { handle: null, name: '', readOnly: false, onDisk: false };

  async function browserFolder() {
    try {
      // Looked up by index.html as the page began.
      return { handle: await window.merokBrowserFolder, name: BROWSER_FOLDER, readOnly: false, onDisk: false };
    } catch (e) {
      return { handle: null, name: '', readOnly: false, onDisk: false };
    }
  }

  function describeFolder() {
    const who = program ? program + ' works' : 'The programs work';
    if (folder.onDisk) {
      return who + ' on the folder “' + folder.name + '” on this computer' +
             (folder.readOnly ? ' (read-only: its files cannot be saved)' : '') + '.';
    }
    if (folder.handle) return who + ' on the folder kept in this browser.';
    return who + ' on a folder in memory: this browser keeps no files, nothing is kept.';
  }

  // The folder's files that the programs use, by their own spelling.
  async function folderEntries(handle) {
    const found = [];
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind === 'file' && knownName(name)) found.push({ name, entry });
    }
    return found;
  }

  async function readFromFolder(name) {
    if (!folder.handle) return null;
    for (const { name: real, entry } of await folderEntries(folder.handle)) {
      if (sameName(real, name)) return new Uint8Array(await (await entry.getFile()).arrayBuffer());
    }
    return null;
  }

  // A whole file written in the folder: the browser writes a new file and
  // puts it in the old one's place when the writer is closed.
  async function writeToFolder(name, bytes) {
    const handle = await folder.handle.getFileHandle(name, { create: true });
    const writer = await handle.createWritable();
    try {
      await writer.write(bytes);
    } catch (e) {
      await writer.abort();
      throw e;
    }
    await writer.close();
  }

  async function refreshDownloads() {
    downloads.textContent = '';
    if (folder.onDisk || !folder.handle) return;
    for (const { name, entry } of await folderEntries(folder.handle)) {
      if (!SHELL_FILES.some((k) => sameName(k, name))) continue;
      const link = document.createElement('a');
      link.textContent = 'Download ' + name;
      link.href = '#';
      link.addEventListener('click', async (e) => {
        e.preventDefault();
        const url = URL.createObjectURL(await entry.getFile());
        const a = document.createElement('a');
        a.href = url;
        a.download = name;
        a.click();
        setTimeout(() => URL.revokeObjectURL(url), 10000);
      });
      downloads.appendChild(link);
    }
  }

  function showFolderControls() {
    const inBrowser = !folder.onDisk && folder.handle !== null;
    importLabel.hidden = !inBrowser;
    browserFolderButton.hidden = !folder.onDisk;
    openFolderButton.hidden = !window.showDirectoryPicker;
    refreshDownloads();
  }

  // ---- The program ----

  let current = null;  // the running program's host
  let note = '';       // a line about the folder's files, shown after the folder

  function showStatus() {
    let line = describeFolder();
    if (note) line += ' ' + note;
    statusLine.textContent = line;
  }

  // What the program's backend calls, one per run of the program.
  class Host {
    constructor() {
      this.queue = [];
      this.waker = null;
      this.ended = false;
      this.exitCode = null;
      this.writes = Promise.resolve();
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = () => this.wakeUp();
      this.onEnd = null;
      this.waitingFor = null;
      this.lastPresent = 0;
      // The user has clicked or typed since the program last wrote a file:
      // leaving the page now may lose work.
      this.unsaved = false;
    }
    // event.time: when it happened, on performance.now()'s clock; the program
    // judges a click by it, not by when it takes the event.
    push(event) {
      if (this.ended) return;
      if (!(event.time > 0)) event.time = performance.now();
      if (event.type === EV.down || event.type === EV.key) this.unsaved = true;
      const last = this.queue[this.queue.length - 1];
      // The pointer is where it was last: moves in between need no turn.
      if (event.type === EV.move && last && last.type === EV.move) this.queue.pop();
      this.queue.push(event);
      this.wakeUp();
    }
    wakeUp() {
      const w = this.waker;
      this.waker = null;
      if (w) w();
    }
    inputWaiting() { return this.queue.length > 0; }
    nextEvent(setNumber, setTime, setName, setText) {
      const e = this.queue.shift();
      if (!e) return 0;
      (e.nums || []).forEach((v, i) => setNumber(i, v | 0));
      setTime(e.time);
      if (e.type === EV.key) {
        setName(e.name);
        setText(e.text);
      }
      return e.type;
    }
    // Gives the browser its turn until input comes or ms have passed. kind:
    // what the program waits for (0 the mouse, 1 the clock, 2 the retrace,
    // 3 the keyboard), -1 for a busy program's turn.
    wait(ms, kind) {
      this.waitingFor = kind;
      return new Promise((resolve) => {
        let timer = null;
        this.waker = () => {
          if (timer !== null) clearTimeout(timer);
          this.waitingFor = null;
          resolve();
        };
        if (ms <= 0) {
          this.channel.port2.postMessage(0);
        } else if (this.queue.length) {
          this.wakeUp();
        } else {
          timer = setTimeout(() => this.wakeUp(), ms);
        }
      });
    }
    present(rgba) {
      this.lastPresent = performance.now();
      if (!this.presented) {
        this.presented = true;
        mark('first picture');
      }
      if (!revealed && showsPicture(rgba)) {
        revealed = true;
        mark('picture revealed');
      }
      picture.data.set(rgba);
      sourceContext.putImageData(picture, 0, 0);
      draw();
    }
    display(open, width, height, aspectHeight) { if (open) takeScreen(width, height, aspectHeight); }
    tone(hz) { speaker.set(hz); }
    settleFiles() { return this.writes.catch(() => {}); }
    finished(code) {
      this.ended = true;
      this.exitCode = code;
      speaker.set(0);
      this.settleFiles().then(() => { if (this.onEnd) this.onEnd(); });
    }
    // A file the program wrote completely goes to the user's folder.
    fileWritten(name, bytes) {
      this.unsaved = false;
      if (!folder.handle) return;
      this.writes = this.writes.then(() => writeToFolder(name, bytes)).then(() => {
        refreshDownloads();
      }, (e) => {
        note = 'Could not write ' + name + ' to the folder: ' + e.message;
        showStatus();
      });
    }
  }

  // The program's current folder: the data files that come with the site,
  // and in their place the user's own files of the same names.
  async function readOwnFiles() {
    const own = folder.handle ? await folderEntries(folder.handle) : [];
    return Promise.all(own.map(async ({ name, entry }) =>
      ({ name, bytes: new Uint8Array(await (await entry.getFile()).arrayBuffer()) })));
  }

  function layOut(FS, host, served, own) {
    FS.mkdir(DIR);
    for (const [name, bytes] of Object.entries(served)) {
      if (bytes && !own.some((f) => sameName(f.name, name))) FS.writeFile(DIR + '/' + name, bytes);
    }
    for (const { name, bytes } of own) {
      FS.writeFile(DIR + '/' + name, bytes);
      if (folder.readOnly) FS.chmod(DIR + '/' + name, 0o444);
    }
    // A read-only folder takes no new files either.
    if (folder.readOnly) FS.chmod(DIR, 0o555);
    FS.chdir(DIR);

    // Every file the program closes after writing, and every file put in
    // another's place, is complete: it goes to the user's folder as a whole.
    // Replacements are written beside their target under a name starting
    // with a dot, and only the renamed result is taken.
    const close = FS.close, rename = FS.rename, write = FS.write;
    const taken = (given) => {
      let path;
      try {
        path = FS.getPath(FS.lookupPath(given).node);  // "./MEROK.KEY" is "/merok/MEROK.KEY"
      } catch (e) {
        return;
      }
      const slash = path.lastIndexOf('/');
      const dir = slash <= 0 ? '/' : path.slice(0, slash);
      const name = path.slice(slash + 1);
      if (dir !== DIR || name.startsWith('.')) return;
      host.fileWritten(name, FS.readFile(path));
    };
    // A file opened for reading and writing but never written (the
    // clipboard is opened so) is not written back.
    FS.write = function (stream) {
      stream.merokWritten = true;
      return write.apply(this, arguments);
    };
    FS.close = function (stream) {
      const wrote = stream.merokWritten || (stream.flags & (0o100 | 0o1000)) !== 0;  // O_CREAT, O_TRUNC
      const path = stream.path;
      const result = close.apply(this, arguments);
      if (wrote && path) taken(path);
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      taken(to);
      return result;
    };
  }

  function showEnded(ended) {
    frame.classList.toggle('ended', ended);
    endedPanel.hidden = !ended;
    if (ended) {
      document.getElementById('ended-line').textContent = program + ' has ended.';
      restartButton.focus();
    }
  }

  let starting = false;
  let runs = 0;  // how many times a program was started in this page
  async function start() {
    if (starting) return;
    starting = true;
    try {
      showEnded(false);
      note = '';
      const loading = loadEarly(program);
      const host = new Host();
      // The module is made while the folder's files are read.
      const made = loading.first || loading.make();
      loading.first = null;
      made.then(() => mark('module ready'), () => {});
      const served = {};
      const [module, own] = await Promise.all([made, folderReady.then(readOwnFiles),
        ...Object.entries(loading.files).map(async ([name, bytes]) => { served[name] = await bytes; })]);
      module.merok = host;
      layOut(module.FS, host, served, own);
      host.onEnd = () => {
        if (current !== host) return;
        showEnded(true);
        showStatus();
        if (pendingStart) {
          pendingStart = false;
          start();
        }
      };
      current = host;
      runs += 1;
      showFolderControls();
      showStatus();
      canvas.focus();
      mark('main');
      module.callMain([]);
    } catch (e) {
      statusLine.textContent = program + ' could not start: ' + e.message;
    } finally {
      starting = false;
    }
  }

  // Starts the program anew once the running one has ended; the running one
  // ends at once, saving nothing, as a closed window ends it.
  let pendingStart = false;
  function startAgain() {
    if (current && !current.ended) {
      pendingStart = true;
      current.push({ type: EV.close });
    } else {
      start();
    }
  }

  restartButton.addEventListener('click', () => start());

  // Leaving, reloading or going to the other program asks first while the
  // program runs with input it has not saved; leaving writes nothing.
  window.addEventListener('beforeunload', (e) => {
    if (current && !current.ended && current.unsaved) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  async function pickFolder() {
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: 'merok' });
    } catch (e) {
      return false;  // the user chose no folder
    }
    let readOnly = true;
    try {
      readOnly = (await handle.requestPermission({ mode: 'readwrite' })) !== 'granted';
    } catch (e) {
      readOnly = true;
    }
    folder = { handle, name: handle.name, readOnly, onDisk: true };
    return true;
  }

  openFolderButton.addEventListener('click', async () => {
    if (!(await pickFolder())) return;
    showFolderControls();
    startAgain();
  });

  browserFolderButton.addEventListener('click', async () => {
    folder = await browserFolder();
    showFolderControls();
    startAgain();
  });

  // Files brought in from disk go into the browser's folder, each in place of
  // the file of the same name (whatever its case). Returns the names refused.
  async function bringIn(files) {
    const refused = [];
    for (const file of files) {
      if (!knownName(file.name)) {
        refused.push(file.name);
        continue;
      }
      for (const { name } of await folderEntries(folder.handle)) {
        if (sameName(name, file.name)) await folder.handle.removeEntry(name);
      }
      await writeToFolder(file.name, new Uint8Array(await file.arrayBuffer()));
    }
    return refused;
  }

  // The program starts again to read the files brought in.
  importInput.addEventListener('change', async () => {
    const files = Array.from(importInput.files);
    importInput.value = '';
    if (!folder.handle || folder.onDisk) return;
    const refused = await bringIn(files);
    startAgain();
    if (refused.length) {
      note = 'Not a file of the programs: ' + refused.join(', ') + '.';
      showStatus();
    }
  });

  // ---- Input over the canvas ----

  function pointerNumbers(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.round((e.clientX - r.left) * SUBPIXEL), Math.round((e.clientY - r.top) * SUBPIXEL),
            Math.max(1, Math.round(r.width * SUBPIXEL)), Math.max(1, Math.round(r.height * SUBPIXEL))];
  }
  const BUTTONS = { 0: 0, 2: 1, 1: 2 };  // the browser's left, right, middle

  canvas.addEventListener('pointermove', (e) => {
    if (current) current.push({ type: EV.move, nums: pointerNumbers(e) });
  });
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    if (current && e.button in BUTTONS) {
      current.push({ type: EV.down, nums: pointerNumbers(e).concat([BUTTONS[e.button]]), time: e.timeStamp });
    }
  });
  canvas.addEventListener('pointerup', (e) => {
    if (current && e.button in BUTTONS) {
      current.push({ type: EV.up, nums: pointerNumbers(e).concat([BUTTONS[e.button]]), time: e.timeStamp });
    }
  });
  canvas.addEventListener('pointerenter', () => canvas.classList.add('pointer-inside'));
  canvas.addEventListener('pointerleave', () => canvas.classList.remove('pointer-inside'));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('blur', () => { if (current) current.push({ type: EV.blur }); });

  canvas.addEventListener('keydown', (e) => {
    if (e.metaKey || e.isComposing) return;
    e.preventDefault();
    if (!current) return;
    let mods = 0;
    if (e.shiftKey) mods |= MOD.shift;
    if (e.ctrlKey) mods |= MOD.ctrl;
    if (e.altKey) mods |= MOD.alt;
    if (e.getModifierState('NumLock')) mods |= MOD.numLock;
    if (e.getModifierState('AltGraph')) mods |= MOD.altGr;
    // The keypad by its place, so that Num Lock decides, as on the PC.
    const name = /^Numpad([0-9]|Decimal|Enter)$/.test(e.code) ? e.code : e.key;
    const text = [...e.key].length === 1 ? e.key : '';
    current.push({ type: EV.key, nums: [mods], name, text });
  });

  // ---- The start page ----

  const startFolderLine = document.getElementById('start-folder');

  async function describeStartFolder(done) {
    let line = describeFolder();
    if (folder.handle) {
      const names = (await folderEntries(folder.handle)).map((f) => f.name)
        .filter((n) => SHELL_FILES.some((k) => sameName(k, n)));
      line += names.length ? ' It holds ' + names.join(', ') + '.' : ' It holds none of the shell\'s files yet.';
    }
    if (done) line = done + ' ' + line;
    startFolderLine.textContent = line;
  }

  // The sample folder's files go into the browser's folder, never in place
  // of a file already there. Returns the names copied.
  async function copySample() {
    const have = (await folderEntries(folder.handle)).map((f) => f.name);
    const copied = [];
    for (const name of SAMPLE_FILES) {
      if (have.some((n) => sameName(n, name))) continue;
      const bytes = await fetchBytes('sample/' + name);
      if (!bytes) throw new Error('the sample file ' + name + ' could not be fetched');
      await writeToFolder(name, bytes);
      copied.push(name);
    }
    return copied;
  }

  function setUpStartPage() {
    startPage.hidden = false;
    app.hidden = true;
    document.title = 'MEROK tools';
    document.getElementById('way-open').hidden = !window.showDirectoryPicker;
    describeStartFolder('');

    document.getElementById('start-open-folder').addEventListener('click', async () => {
      if (await pickFolder()) describeStartFolder('');
    });
    document.getElementById('start-import').addEventListener('change', async (e) => {
      const input = e.target;
      const files = Array.from(input.files);
      input.value = '';
      if (folder.onDisk || !folder.handle) folder = await browserFolder();
      if (!folder.handle) {
        describeStartFolder('This browser keeps no files for the site.');
        return;
      }
      const refused = await bringIn(files);
      describeStartFolder(refused.length ? 'Not a file of the programs: ' + refused.join(', ') + '.' : '');
    });
    document.getElementById('try-sample').addEventListener('click', async () => {
      if (folder.onDisk || !folder.handle) folder = await browserFolder();
      if (!folder.handle) {
        describeStartFolder('This browser keeps no files for the site.');
        return;
      }
      try {
        const copied = await copySample();
        describeStartFolder(copied.length ? 'Copied from the sample: ' + copied.join(', ') + '.'
                                          : 'The folder already holds the sample\'s files; it is left as it is.');
      } catch (err) {
        describeStartFolder('The sample could not be copied: ' + err.message + '.');
      }
    });
    // The program starts in this page, so a folder opened here stays open.
    for (const button of document.querySelectorAll('.start-program')) {
      button.addEventListener('click', () => {
        history.pushState(null, '', '?program=' + button.dataset.program);
        enterProgram(button.dataset.program);
      });
    }
    // Back to the start page, or to another program, from one started here.
    window.addEventListener('popstate', () => location.reload());
  }

  function enterProgram(name) {
    program = name;
    loadEarly(program);
    startPage.hidden = true;
    app.hidden = false;
    document.title = program + ' — MEROK';
    for (const p of PROGRAMS) document.getElementById('link-' + p).classList.toggle('current', p === program);
    helpLine.textContent = HELP[program];
    fitCanvas();
    start();
  }

  // ---- For tests and for the curious: the page's state ----

  window.merokPage = {
    get program() { return program; },
    get running() { return current !== null && !current.ended; },
    get runs() { return runs; },
    get ended() { return current !== null && current.ended; },
    get exitCode() { return current ? current.exitCode : null; },
    // What the program waits for now (see Host.wait), and when the picture last changed.
    get waitingFor() { return current ? current.waitingFor : null; },
    get lastPresent() { return current ? current.lastPresent : 0; },
    // When the program's revealed picture was first drawn, on the clock that
    // starts with the page's navigation (0 until then).
    get revealedAt() { return revealedAt; },
    // Input the page has queued that the program has not taken yet.
    get queued() { return current ? current.queue.length : 0; },
    get unsaved() { return current !== null && current.unsaved; },
    get writesSettled() { return current ? current.settleFiles() : Promise.resolve(); },
    // The screen as the program drew it, at its own pixels.
    screenCanvas: source,
    readFile: readFromFolder,
    folderName: () => (folder.onDisk ? folder.name : ''),
  };

  // The folder kept in the browser, until another is chosen.
  const folderReady = browserFolder().then((f) => {
    folder = f;
    mark('folder found');
  });
  if (program) {
    enterProgram(program);
  } else {
    folderReady.then(setUpStartPage);
  }

  // The site kept for offline use (sw.js, made by the build).
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
