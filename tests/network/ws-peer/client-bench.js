// The Node side of the WebSocket benchmark: a ws@8 client doing what the engine's client
// does against the same echo server, in the same run: sequential round trips, echoes of a
// big message, then a burst of small messages sent at once and their echoes counted.
// Prints one JSON line: {"medianRoundTripUs": ..., "mibPerSecond": ..., "burstPerSecond": ...}.
//   node client-bench.js URL ROUND_TRIPS BIG_ECHOES BURST
'use strict';
const WebSocket = require('ws');

const [url, roundTrips, bigEchoes, burst] =
  [process.argv[2], Number(process.argv[3]), Number(process.argv[4]), Number(process.argv[5] || 0)];
const small = 'x'.repeat(32);
const big = Buffer.alloc(1024 * 1024, 7);

const ws = new WebSocket(url);
ws.on('open', () => {
  const times = [];
  let started = 0n;
  let phase = 'small';
  let bigStart = 0n;
  let echoed = 0;
  let mibPerSecond = 0;
  let burstStart = 0n;
  let burstEchoed = 0;
  const report = (burstPerSecond) => {
    times.sort((a, b) => a - b);
    const figures = { medianRoundTripUs: times[times.length >> 1], mibPerSecond, burstPerSecond };
    process.stdout.write(JSON.stringify(figures) + '\n');
    ws.close();
  };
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
    if (phase === 'big') {
      if (++echoed < bigEchoes) return ws.send(big);
      mibPerSecond = bigEchoes / (Number(process.hrtime.bigint() - bigStart) / 1e9);
      if (burst === 0) return report(0);
      phase = 'burst';
      burstStart = process.hrtime.bigint();
      for (let i = 0; i < burst; ++i) ws.send(small);
      return undefined;
    }
    if (++burstEchoed < burst) return undefined;
    return report(burst / (Number(process.hrtime.bigint() - burstStart) / 1e9));
  });
  sendSmall();
});
ws.on('close', () => process.exit(0));
ws.on('error', (e) => {
  process.stderr.write(String(e) + '\n');
  process.exit(1);
});
