// A small game typed against the runtime's declarations: a name the runtime does not
// define, or a call with arguments no count form takes, fails to compile.
const platform: number = __getPlatform();
const language: string = __getCurrentLanguage();
log('typed game on platform ' + platform + ' in ' + language);

// A sound, through the audio engine's static functions (path, loop, volume).
const soundId: number = jsb.AudioEngine.play2d('sounds/hit.mp3', false, 0.5);
jsb.AudioEngine.setVolume(soundId, 1);

// A saved score.
const best = Number(sys.localStorage.getItem('best') || '0');
sys.localStorage.setItem('best', String(best + 1));

// An HTTP request.
const request = new XMLHttpRequest();
request.onload = () => log('best score from the server: ' + request.responseText);
request.open('GET', 'http://127.0.0.1/score');
request.send();

// A WebSocket and its ready-state constants.
const socket = new WebSocket('ws://127.0.0.1:9/');
socket.onmessage = (event) => log(typeof event.data === 'string' ? event.data : 'binary');
if (socket.readyState === WebSocket.CONNECTING) socket.close();

const started: number = performance.now();
let frames = 0;
window.gameTick = (milliseconds) => {
    frames += 1;
    if (frames === 3) log('three frames after ' + (performance.now() - started) + ' ms, the last ' + milliseconds);
};
jsb.onTouchStart = (touches) => log('touch ' + touches[0].identifier + ' at ' + touches[0].clientX + ', ' + touches[0].clientY);
