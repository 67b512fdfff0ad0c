// The operator console in a real browser (Debian's chromium, driven by puppeteer-core): sign in,
// find the flagged review, open it, see device text as text, show the mail in full, approve, see
// the audit line; a viewer has no buttons and a forged POST is refused; a POST without its token is
// refused; five wrong passwords are slowed; an idle session ends.
// usage: node console-browser.mjs PUZZLE_SERVER [SCREENSHOT_DIR]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  console.error(`[console-browser] puppeteer-core is not installed: run (cd tests/console && npm ci) (${e.message})`);
  process.exit(1);
}

const serverBin = process.argv[2];
const shots = process.argv[3] || process.env.PUZZLE_CONSOLE_SCREENSHOTS || '';
if (!serverBin) {
  console.error('usage: node console-browser.mjs PUZZLE_SERVER [SCREENSHOT_DIR]');
  process.exit(2);
}
const browserPath = process.env.PUZZLE_CHROMIUM || '/usr/bin/chromium';
const dir = mkdtempSync(join(tmpdir(), 'puzzle-console-'));
const db = join(dir, 'server.sqlite3');
const children = [];

const evilDevice = `<script>alert("device")</script>'dev`;
const evilMail = `"><script>alert('mail')</script>@example.com`;
const otherDevice = `<b>other"device</b>`;  // pays the same account as the flagged one
const passwords = { olga: 'olga-approves-1', vera: 'vera-views-22', wanda: 'wanda-forgets-3' };

function step(text) {
  console.log(`[console-browser] ${text}`);
}

function addOperator(name, role) {
  const r = spawnSync(serverBin, ['--db', db, '--add-operator', name, '--role', role],
    { input: passwords[name] + '\n', encoding: 'utf8' });
  assert.equal(r.status, 0, `add-operator ${name}: ${r.stderr}`);
}

// Requests as a device's cash-outs would leave them in the store: one flagged, holding markup and
// quotes in its device id and mail, and an ordinary one.
function seed() {
  const q = (s) => `'${s.replace(/'/g, "''")}'`;
  const now = Math.floor(Date.now() / 1000);
  const rows = [
    ['rv_000000000000000000000001', 'sub-1', evilDevice, evilMail, 'Card25', 'coin', 40000, 2500, now - 7200, 'device first seen minutes before'],
    ['rv_000000000000000000000002', 'sub-2', 'device-plain-0002', 'pat@example.org', 'Card10', 'coin', 1500, 1000, now - 3600, null],
    ['rv_000000000000000000000003', 'sub-3', otherDevice, evilMail, 'Card10', 'coin', 1500, 1000, now - 9000, null, 'approved'],
  ];
  const sql = rows.map(([id, sub, dev, mail, item, cur, amount, value, at, flag, status = 'open']) =>
    'INSERT INTO reviews (review_id, submission_key, submission_id, request_hash, created_at, device_id, email,' +
    ' paypal_account, item_name, item_currency, amount_cents, item_value_cents, achievement, status, flag) VALUES (' +
    [q(id), q(sub), q(sub), q('h' + sub), at, q(dev), q(mail), q(mail), q(item), q(cur), amount, value, q('{}'),
      q(status), flag === null ? 'NULL' : q(flag)].join(', ') + ');').join('\n');
  const r = spawnSync('sqlite3', [db], { input: sql, encoding: 'utf8' });
  assert.equal(r.status, 0, `sqlite3: ${r.stderr}`);
}

// Starts the server with a console on a free port; resolves with the console's address.
function startServer(extra) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverBin, ['--db', db, '--port', '0', '--console-port', '0', ...extra],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    let out = '';
    const timer = setTimeout(() => reject(new Error(`no console address in 20 s: ${out}`)), 20000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/console on (http:\/\/127\.0\.0\.1:\d+)/);
      const dev = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m && dev) {
        clearTimeout(timer);
        resolve({ base: m[1], devices: dev[1] });
      }
    });
    child.stderr.on('data', (d) => { out += d; });
    child.on('exit', (code) => reject(new Error(`server exited ${code}: ${out}`)));
  });
}

// What the devices told the analytics store: the plain one played a while and reported its
// total, the flagged one started the game once.
async function deviceHistory(devices) {
  const status = (total) => JSON.stringify({ archieves: JSON.stringify({ KOV_cash_amount_coin: total }) });
  const logs = [
    { ev: 'game_start', deviceId: evilDevice, value: '{}' },
    ...Array.from({ length: 6 }, () => ({ ev: 'game_start', deviceId: 'device-plain-0002', value: '{}' })),
    { ev: 'kov_status', deviceId: 'device-plain-0002', value: status('15.0') },
  ];
  const body = JSON.stringify({ __logs__: logs });
  const r = await fetch(`${devices}/logstores/sdklog/track`, {
    method: 'POST', body,
    headers: { 'content-type': 'application/json', 'x-log-apiversion': '0.6.0',
      'x-log-bodyrawsize': String(Buffer.byteLength(body)) },
  });
  assert.equal(r.status, 200, `log batch: ${r.status} ${await r.text()}`);
}

async function newPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  // Device text that ran as script would open a dialog; a blocked inline part logs an error.
  page.scripts = [];
  page.on('dialog', async (d) => {
    page.scripts.push(`dialog: ${d.message()}`);
    await d.dismiss();
  });
  page.on('console', (m) => {
    if (/Content Security Policy|Refused to/i.test(m.text())) page.scripts.push(m.text());
  });
  return page;
}

async function signIn(page, base, name, password) {
  await page.goto(`${base}/login`);
  await page.type('#name', name);
  await page.type('#password', password);
  await Promise.all([page.waitForNavigation(), page.click('#signin')]);
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent.trim());

// A POST from the page itself, as a forged form would send it; the answer's status.
const post = (page, path, fields) => page.evaluate(async (p, f) => {
  const r = await fetch(p, { method: 'POST', body: new URLSearchParams(f), redirect: 'manual' });
  return r.status;
}, path, fields);

async function main() {
  const started = Date.now();
  addOperator('olga', 'approver');
  addOperator('vera', 'viewer');
  addOperator('wanda', 'approver');
  seed();
  const { base, devices } = await startServer([]);
  step(`console at ${base}`);
  await deviceHistory(devices);
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: 'new',
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  try {
    // -- an approver: sign in, the flagged review, device text as text, full mail, approve, audit.
    const olga = await newPage(browser);
    const first = await olga.goto(`${base}/login`);
    const h = first.headers();
    assert.match(h['content-security-policy'], /default-src 'self'/);
    assert.equal(h['x-frame-options'], 'DENY');
    assert.equal(h['referrer-policy'], 'no-referrer');
    await signIn(olga, base, 'olga', passwords.olga);
    assert.equal(new URL(olga.url()).pathname, '/');
    assert.equal(await text(olga, '#operator'), 'olga (approver)');
    const cookies = await olga.cookies();
    const session = cookies.find((c) => c.name === 'console_session');
    assert.ok(session && session.httpOnly && session.sameSite === 'Strict', JSON.stringify(cookies));
    assert.equal(session.value.length, 64);
    const flaggedRows = await olga.$$('#queue tr.flagged');
    assert.equal(flaggedRows.length, 1, 'one flagged review in the queue');
    assert.equal(await flaggedRows[0].$eval('td.device', (e) => e.textContent), evilDevice);
    assert.match(await flaggedRows[0].$eval('td.marks', (e) => e.textContent), /stored: device first seen/);
    if (shots) {
      mkdirSync(shots, { recursive: true });
      await olga.setViewport({ width: 1280, height: 640 });
      await olga.screenshot({ path: join(shots, 'console-queue.png'), fullPage: true });
    }
    step('queue shows the flagged review, device text as text');

    await Promise.all([olga.waitForNavigation(), flaggedRows[0].$eval('a.review-link', (a) => a.click())]);
    assert.equal(await text(olga, '#device'), evilDevice);
    assert.equal(await text(olga, '#game-starts'), '1');
    const masked = await text(olga, '#mail');
    assert.ok(masked.includes('***') && !masked.includes('@example.com'), masked);
    await Promise.all([olga.waitForNavigation(), olga.click('#reveal')]);
    assert.equal(await olga.$eval('#mail', (e) => e.textContent), evilMail);
    assert.match(await text(olga, '#audit'), /olga\s*showed mail and account/);
    step('review page: mail shown in full to an approver, with its audit line');
    assert.equal(await olga.$eval('#account-devices td.device', (e) => e.textContent), otherDevice);
    assert.equal(await olga.$eval('#account-devices a', (a) => new URL(a.href).search), '?id=rv_000000000000000000000003');
    step('review page: the other device paying its account, as text, linked to its latest request');

    // A POST without the form's token is refused, and changes nothing.
    assert.equal(await post(olga, '/review/decide', { id: 'rv_000000000000000000000001', action: 'approve' }), 403);
    await olga.goto(`${base}/review?id=rv_000000000000000000000001`);
    assert.equal(await text(olga, '#state'), 'open');
    step('a POST without its CSRF token is refused');

    if (shots) await olga.screenshot({ path: join(shots, 'console-review.png'), fullPage: true });
    await Promise.all([olga.waitForNavigation(), olga.click('#approve')]);
    assert.equal(await text(olga, '#state'), 'approved');
    assert.equal(await text(olga, '#done'), 'Approved.');
    assert.match(await text(olga, '#audit'), /olga\s*approved/);
    await olga.goto(`${base}/audit`);
    assert.match(await text(olga, '#audit'), /olga\s*approved\s*rv_000000000000000000000001/);
    step('approved; the audit trail says who');

    const lost = await newPage(browser);
    const missing = await lost.goto(`${base}/no-such-page`);
    assert.equal(missing.status(), 404);
    assert.match(missing.headers()['content-security-policy'], /default-src 'self'/);
    assert.equal(missing.headers()['x-frame-options'], 'DENY');
    await lost.close();
    step('an unknown path is a 404 with the policy headers');

    // -- a viewer: no decision buttons, and a forged POST with the viewer's own token is refused.
    const vera = await newPage(browser);
    await signIn(vera, base, 'vera', passwords.vera);
    await vera.goto(`${base}/review?id=rv_000000000000000000000002`);
    for (const sel of ['#approve', '#reject', '#reopen', '#reveal']) assert.equal(await vera.$(sel), null, sel);
    assert.ok(await vera.$('#viewer-note'));
    assert.match(await text(vera, '#totals'), /15\.00/);
    assert.equal(await text(vera, '#game-starts'), '6');
    const veraToken = await vera.$eval('form.signout input[name=csrf]', (e) => e.value);
    assert.equal(await post(vera, '/review/decide',
      { csrf: veraToken, id: 'rv_000000000000000000000002', action: 'approve' }), 403);
    await vera.reload();
    assert.equal(await text(vera, '#state'), 'open');
    step('a viewer sees no buttons; a forged POST is refused');

    // -- five wrong passwords: slowed, and the right one waits too; an unknown name reads the same.
    const guess = await newPage(browser);
    const answers = [];
    for (let i = 0; i < 5; ++i) {
      await signIn(guess, base, 'wanda', `wrong-${i}`);
      answers.push(await text(guess, '#error'));
    }
    assert.equal(answers[0], 'Wrong name or password.');
    assert.match(answers[4], /Too many failed sign-ins for this name\. Try again in \d+ s\./);
    await signIn(guess, base, 'wanda', passwords.wanda);
    assert.match(await text(guess, '#error'), /Too many failed sign-ins/);
    await signIn(guess, base, 'nobody-of-that-name', 'wrong-0');
    assert.equal(await text(guess, '#error'), answers[0]);
    step(`five wrong passwords: ${JSON.stringify(answers)}`);

    // -- sign-out ends the session on the server: the old cookie no longer opens a page.
    await Promise.all([olga.waitForNavigation(), olga.click('#signout')]);
    assert.equal(await text(olga, '#notice'), 'Signed out.');
    await olga.setCookie(session);
    await olga.goto(`${base}/`);
    assert.equal(new URL(olga.url()).pathname, '/login');
    step('signed out; the old cookie is refused');

    // -- an idle session ends (a second server on the same store with a short idle time).
    const shortBase = (await startServer(['--console-idle-seconds', '2'])).base;
    const idle = await newPage(browser);
    await signIn(idle, shortBase, 'olga', passwords.olga);
    assert.equal(new URL(idle.url()).pathname, '/');
    await new Promise((r) => setTimeout(r, 3000));
    await idle.goto(`${shortBase}/audit`);
    assert.equal(new URL(idle.url()).pathname, '/login');
    assert.equal(await text(idle, '#notice'), 'Your session has ended. Sign in again.');
    step('an idle session ended');

    for (const p of [olga, vera, guess, idle]) assert.deepEqual(p.scripts, [], 'no script ran and nothing was blocked');
  } finally {
    await browser.close();
  }
  step(`passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

let failed = false;
try {
  await main();
} catch (e) {
  failed = true;
  console.error(`[console-browser] FAILED: ${e.stack || e}`);
} finally {
  for (const c of children) c.kill('SIGTERM');
  rmSync(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
