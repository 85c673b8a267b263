// The page around a graphical program built for the browser: it shows the
// program's screen on the canvas, queues the mouse and the keyboard for the
// program's backend (web_backend.cpp), plays the speaker, and keeps the
// program's current folder in step with the user's folder: a folder on disk
// opened with the File System Access API, or the folder kept in the browser
// (the origin-private file system).
'use strict';

(function () {
  const DIR = '/merok';  // the program's current folder in its own file system
  const SHELL_FILES = ['MEROK.KEY', 'ICONS.DAT', 'ICON.TMP', 'MEROK.PAL'];
  const DATA_FILES = window.MEROK_DATA_FILES || [];  // data_files.js, made by the build
  const KNOWN_FILES = SHELL_FILES.concat(DATA_FILES);
  const PROGRAMS = ['hotcmd', 'pixsmith'];
  const BROWSER_FOLDER = 'merok';  // its name inside the origin-private file system

  // Event numbers shared with the backend.
  const EV = { move: 1, down: 2, up: 3, key: 4, blur: 5, close: 6 };
  // Modifier bits shared with the key table (host/key_table.h).
  const MOD = { shift: 1, ctrl: 2, alt: 4, numLock: 8, altGr: 16 };
  const SUBPIXEL = 16;  // pointer positions go to the backend in 1/16 CSS pixels

  const params = new URLSearchParams(location.search);
  const program = PROGRAMS.includes(params.get('program')) ? params.get('program') : 'pixsmith';

  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  // The screen as the program's machine gives it when its display opens:
  // its pixels, and the height a 4:3 monitor shows them at.
  let screen = null;
  let picture = null;
  const statusLine = document.getElementById('status');
  const restartButton = document.getElementById('restart');
  const openFolderButton = document.getElementById('open-folder');
  const browserFolderButton = document.getElementById('use-browser-folder');
  const importLabel = document.getElementById('import-label');
  const importInput = document.getElementById('import');
  const downloads = document.getElementById('downloads');
  const muteBox = document.getElementById('mute');

  document.title = program + ' — MEROK';
  document.getElementById('link-' + program).classList.add('current');

  function sameName(a, b) { return a.toLowerCase() === b.toLowerCase(); }
  function knownName(name) { return KNOWN_FILES.some((k) => sameName(k, name)); }

  // ---- The canvas: at the monitor's proportions, as large as the page allows ----

  function takeScreen(width, height, aspectHeight) {
    if (screen && screen.width === width && screen.height === height && screen.aspectHeight === aspectHeight) return;
    screen = { width, height, aspectHeight };
    canvas.width = width;
    canvas.height = height;
    picture = context.createImageData(width, height);
    fitCanvas();
  }

  function fitCanvas() {
    if (!screen) return;
    const bar = document.getElementById('bar').offsetHeight + statusLine.offsetHeight +
                document.querySelector("header").offsetHeight + 48;
    const roomW = Math.max(160, window.innerWidth - 16);
    const roomH = Math.max(120, window.innerHeight - bar);
    const ratio = screen.width / screen.aspectHeight;
    let w = Math.min(roomW, Math.floor(roomH * ratio));
    // Whole CSS pixels both ways, once the screen's width fits.
    const step = screen.width / gcd(screen.width, screen.aspectHeight);
    if (w >= screen.width) w = Math.floor(w / step) * step;
    canvas.style.width = w + 'px';
    canvas.style.height = (w / ratio) + 'px';
  }
  function gcd(a, b) { return b ? gcd(b, a % b) : a; }
  window.addEventListener('resize', fitCanvas);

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
      const root = await navigator.storage.getDirectory();
      return { handle: await root.getDirectoryHandle(BROWSER_FOLDER, { create: true }),
               name: BROWSER_FOLDER, readOnly: false, onDisk: false };
    } catch (e) {
      return { handle: null, name: '', readOnly: false, onDisk: false };
    }
  }

  function describeFolder() {
    if (folder.onDisk) {
      return program + ' works on the folder “' + folder.name + '” on this computer' +
             (folder.readOnly ? ' (read-only: its files cannot be saved)' : '') + '.';
    }
    if (folder.handle) return program + ' works on the folder kept in this browser.';
    return program + ' works on a folder in memory: this browser keeps no files, nothing is kept.';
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

  const served = {};  // the data files that come with the site
  let current = null;  // the running program's host
  let note = '';       // a line about the folder's files, shown after the folder

  function showStatus() {
    let line = describeFolder();
    if (current && current.ended) line += ' ' + program + ' has ended.';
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
    }
    // event.time: when it happened, on performance.now()'s clock; the program
    // judges a click by it, not by when it takes the event.
    push(event) {
      if (this.ended) return;
      if (!(event.time > 0)) event.time = performance.now();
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
      picture.data.set(rgba);
      context.putImageData(picture, 0, 0);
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
  async function layOut(FS, host) {
    FS.mkdir(DIR);
    const own = folder.handle ? await folderEntries(folder.handle) : [];
    for (const name of DATA_FILES) {
      if (served[name] && !own.some((f) => sameName(f.name, name))) FS.writeFile(DIR + '/' + name, served[name]);
    }
    for (const { name, entry } of own) {
      FS.writeFile(DIR + '/' + name, new Uint8Array(await (await entry.getFile()).arrayBuffer()));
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

  let loadingProgram = null;
  function programFactory() {
    if (!loadingProgram) {
      loadingProgram = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = program + '.js';
        script.onload = () => resolve(window.createMerokProgram);
        script.onerror = () => reject(new Error('cannot load ' + program + '.js'));
        document.head.appendChild(script);
      });
    }
    return loadingProgram;
  }

  async function loadServed() {
    await Promise.all(DATA_FILES.map(async (name) => {
      if (served[name]) return;
      const response = await fetch(name);
      if (response.ok) served[name] = new Uint8Array(await response.arrayBuffer());
    }));
  }

  let starting = false;
  async function start() {
    if (starting) return;
    starting = true;
    try {
      restartButton.hidden = true;
      note = '';
      const [factory] = await Promise.all([programFactory(), loadServed()]);
      const host = new Host();
      const module = await factory({
        merok: host,
        print: (text) => console.log(program + ': ' + text),
        printErr: (text) => console.warn(program + ': ' + text),
      });
      await layOut(module.FS, host);
      host.onEnd = () => {
        if (current !== host) return;
        restartButton.hidden = false;
        showStatus();
        if (pendingStart) {
          pendingStart = false;
          start();
        }
      };
      current = host;
      showFolderControls();
      showStatus();
      canvas.focus();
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

  openFolderButton.addEventListener('click', async () => {
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: 'merok' });
    } catch (e) {
      return;  // the user chose no folder
    }
    let readOnly = true;
    try {
      readOnly = (await handle.requestPermission({ mode: 'readwrite' })) !== 'granted';
    } catch (e) {
      readOnly = true;
    }
    folder = { handle, name: handle.name, readOnly, onDisk: true };
    showFolderControls();
    startAgain();
  });

  browserFolderButton.addEventListener('click', async () => {
    folder = await browserFolder();
    showFolderControls();
    startAgain();
  });

  // Files brought in from disk go into the browser's folder, each in place of
  // the file of the same name (whatever its case); the program then starts
  // again to read them.
  importInput.addEventListener('change', async () => {
    const files = Array.from(importInput.files);
    importInput.value = '';
    if (!folder.handle || folder.onDisk) return;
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

  // ---- For tests and for the curious: the page's state ----

  window.merokPage = {
    program,
    get running() { return current !== null && !current.ended; },
    get ended() { return current !== null && current.ended; },
    get exitCode() { return current ? current.exitCode : null; },
    // What the program waits for now (see Host.wait), and when the picture last changed.
    get waitingFor() { return current ? current.waitingFor : null; },
    get lastPresent() { return current ? current.lastPresent : 0; },
    // Input the page has queued that the program has not taken yet.
    get queued() { return current ? current.queue.length : 0; },
    get writesSettled() { return current ? current.settleFiles() : Promise.resolve(); },
    readFile: readFromFolder,
    folderName: () => (folder.onDisk ? folder.name : ''),
  };

  (async () => {
    fitCanvas();
    folder = await browserFolder();
    showFolderControls();
    await start();
    fitCanvas();
  })();
})();
