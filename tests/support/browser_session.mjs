// SPDX-License-Identifier: GPL-2.0-or-later
// Debian's chromium, headless and private, driven by puppeteer-core, with a folder served by
// python3's http.server on 127.0.0.1 and a free port. Nothing is downloaded.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromiumPath = '/usr/lib/chromium/chromium';

// Serves folder; resolves to { url, stop }.
export function serveFolder(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], {
      cwd: folder,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let output = '';
    // A run that ends early (an exception, ctest's timeout) takes its server with it.
    const stop = () => server.kill();
    process.on('exit', stop);
    for (const signal of ['SIGINT', 'SIGTERM']) {
      process.once(signal, () => {
        stop();
        process.exit(128 + (signal === 'SIGINT' ? 2 : 15));
      });
    }
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${output}`)));
    server.stdout.on('data', (data) => {
      output += data;
      const port = /port (\d+)/.exec(output);
      if (port) {
        resolve({
          url: `http://127.0.0.1:${port[1]}/`,
          stop: () => {
            process.off('exit', stop);
            stop();
          },
        });
      }
    });
  });
}

// A browser with a fresh profile, removed again by close().
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorblane-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  process.on('exit', removeProfile);
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args,
    ignoreDefaultArgs: ['--user-data-dir'],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      process.off('exit', removeProfile);
      removeProfile();
    },
  };
}
