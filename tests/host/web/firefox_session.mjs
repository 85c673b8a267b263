// Runs sessions of the site in Firefox (Debian's firefox-esr, headless, over
// WebDriver BiDi with puppeteer-core) for browser_test.py, which plans them
// and judges what comes back against the native programs:
//
//   node firefox_session.mjs PLAN.json RESULT.json
//
// PLAN: {"site": SITE_DIR, "serve": SERVE_SCRIPT, "firefox": PATH, "downloads": DIR,
//        "sessions": [{"name", "program", "steps": [[step, ...args], ...]}, ...]}
// Each session runs in a fresh page of one browser, on a server of its own
// (so a session can take the server away). Steps:
//   settle KIND             until the program waits for the mouse (0) or the keyboard (3)
//   click X Y [KIND|null]   a left click on screen pixel (X, Y), then settle (default 0)
//   press X Y, move X Y, release, sleep MS
//   type TEXT, key NAME     keys as a keyboard gives them
//   shot NAME               the screen's pixels, kept as NAME
//   file NAME               the folder's file NAME once written, kept as NAME
//   ended                   until the program has ended; its exit code is kept
//   upload PATH             PATH brought in with "Bring in files…"
//   download NAME           the Download link of NAME clicked; the file lands in DIR
//   offline                 after the service worker is ready, the server goes away
//   visit PROGRAM           the page of PROGRAM loaded anew, until its picture shows
// RESULT: {NAME: {"shots": {...: base64 RGB}, "files": {...: base64|null}, "exit": N, "error": TEXT}}
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import puppeteer from 'puppeteer-core';

const [planPath, resultPath] = process.argv.slice(2);
const plan = JSON.parse(readFileSync(planPath, 'utf8'));
const MOUSE = 0;

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function serve() {
  const port = await freePort();
  const child = spawn('python3', [plan.serve, plan.site, String(port)], { stdio: 'ignore' });
  const url = `http://localhost:${port}/`;
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(url)).ok) return { url, child };
    } catch (e) { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the site was not served');
}

async function until(condition, what, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('timed out waiting for ' + what);
}

async function run(browser, session) {
  const out = { shots: {}, files: {}, exit: null, error: null };
  const server = await serve();
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  const settle = (kind) => until(() => page.evaluate((k) => merokPage.queued === 0 && merokPage.waitingFor === k &&
    performance.now() - merokPage.lastPresent > 250, kind), 'the program to wait for ' + (kind ? 'keys' : 'the mouse'));
  const at = async (sx, sy) => {
    const r = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    });
    return [Math.round(r[0] + (sx + 0.5) * r[2] / 640), Math.round(r[1] + (sy + 0.5) * r[3] / 350)];
  };
  const visit = async (program) => {
    await page.goto(server.url + '?program=' + program);
    await until(() => page.evaluate(() => !!(window.merokPage && merokPage.revealedAt)), program + ' to show');
  };
  try {
    await visit(session.program);
    for (const [step, ...args] of session.steps) {
      if (step === 'settle') {
        await settle(args[0]);
      } else if (step === 'click') {
        await page.mouse.click(...(await at(args[0], args[1])));
        if (args[2] !== null) await settle(args[2] === undefined ? MOUSE : args[2]);
      } else if (step === 'press') {
        await page.mouse.move(...(await at(args[0], args[1])));
        await page.mouse.down();
      } else if (step === 'move') {
        await page.mouse.move(...(await at(args[0], args[1])));
      } else if (step === 'release') {
        await page.mouse.up();
      } else if (step === 'sleep') {
        await new Promise((r) => setTimeout(r, args[0]));
      } else if (step === 'type') {
        await page.keyboard.type(args[0]);
      } else if (step === 'key') {
        await page.keyboard.press(args[0]);
      } else if (step === 'shot') {
        out.shots[args[0]] = await page.evaluate(() => {
          const c = merokPage.screenCanvas;
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let s = '';
          for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
          return btoa(s);
        });
      } else if (step === 'file') {
        out.files[args[0]] = await page.evaluate(async (name) => {
          await merokPage.writesSettled;
          const b = await merokPage.readFile(name);
          return b === null ? null : btoa(String.fromCharCode(...b));
        }, args[0]);
      } else if (step === 'ended') {
        await until(() => page.evaluate(() => merokPage.ended), 'the program to end');
        out.exit = await page.evaluate(() => merokPage.exitCode);
      } else if (step === 'upload') {
        const runs = await page.evaluate(() => merokPage.runs);
        const input = await page.$('#import');
        await input.uploadFile(args[0]);
        await until(() => page.evaluate((n) => merokPage.runs > n && merokPage.running && merokPage.lastPresent > 0,
                                        runs), 'the new run');
      } else if (step === 'download') {
        const link = await until(() => page.evaluate((n) => [...document.querySelectorAll('#downloads a')]
          .some((a) => a.textContent === 'Download ' + n), args[0]), 'the Download link of ' + args[0])
          .then(() => page.evaluateHandle((n) => [...document.querySelectorAll('#downloads a')]
            .find((a) => a.textContent === 'Download ' + n), args[0]));
        await link.click();
      } else if (step === 'offline') {
        await page.evaluate(() => navigator.serviceWorker.ready);
        await until(() => page.evaluate(() => !!navigator.serviceWorker.controller), 'the worker to control the page');
        server.child.kill();
        await new Promise((r) => server.child.once('exit', r));
      } else if (step === 'visit') {
        await visit(args[0]);
      } else {
        throw new Error('unknown step ' + step);
      }
    }
  } catch (e) {
    out.error = String(e && e.stack || e);
  } finally {
    await page.close();
    server.child.kill();
  }
  return out;
}

const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: plan.firefox,
  headless: true,
  protocol: 'webDriverBiDi',
  extraPrefsFirefox: {
    'browser.download.folderList': 2,
    'browser.download.dir': plan.downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
    'dom.serviceWorkers.testing.enabled': true,
  },
});
const results = {};
try {
  for (const session of plan.sessions) results[session.name] = await run(browser, session);
} finally {
  await browser.close();
}
writeFileSync(resultPath, JSON.stringify(results));
