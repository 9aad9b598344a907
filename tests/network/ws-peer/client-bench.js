// The Node side of the WebSocket benchmark: a ws@8 client doing what the engine's client
// does against the same echo server, in the same run. Prints one JSON line:
// {"medianRoundTripUs": ..., "mibPerSecond": ...}.
//   node client-bench.js URL ROUND_TRIPS BIG_ECHOES
'use strict';
const WebSocket = require('ws');

const [url, roundTrips, bigEchoes] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const small = 'x'.repeat(32);
const big = Buffer.alloc(1024 * 1024, 7);

const ws = new WebSocket(url);
ws.on('open', () => {
  const times = [];
  let started = 0n;
  let phase = 'small';
  let bigStart = 0n;
  let echoed = 0;
  const sendSmall = () => {
    started = process.hrtime.bigint();
    ws.send(small);
  };
  ws.on('message', () => {
    if (phase === 'small') {
      times.push(Number(process.hrtime.bigint() - started) / 1000);
      if (times.length < roundTrips) return sendSmall();
      phase = 'big';
      bigStart = process.hrtime.bigint();
      return ws.send(big);
    }
    if (++echoed < bigEchoes) return ws.send(big);
    const seconds = Number(process.hrtime.bigint() - bigStart) / 1e9;
    times.sort((a, b) => a - b);
    process.stdout.write(JSON.stringify({ medianRoundTripUs: times[times.length >> 1], mibPerSecond: bigEchoes / seconds }) + '\n');
    ws.close();
  });
  sendSmall();
});
ws.on('close', () => process.exit(0));
ws.on('error', (e) => {
  process.stderr.write(String(e) + '\n');
  process.exit(1);
});
