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

// Real signatures: each line after a directive must be refused, or the directive itself is
// an error (the declarations would take anything there).
// @ts-expect-error: open takes the method and the URL as text
request.open(1, 'http://127.0.0.1/');
// @ts-expect-error: no body is a number
request.send(5);
// @ts-expect-error: a header has a name and a value
request.setRequestHeader('Accept');
// @ts-expect-error: the response types are text, arraybuffer, json and document
request.responseType = 'blob';
// @ts-expect-error: the count of saved keys is the runtime's to report
sys.localStorage.length = 3;
// @ts-expect-error: skeleton data needs its uuid, skeleton, atlas, textures and scale
spine.initSkeletonData('hero');
// @ts-expect-error: init is a method taking techniques
const init: number = new renderer.EffectNative().init;
// @ts-expect-error: the runtime's texImage2D takes the unpack alignment last
__gl.texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, null);
// @ts-expect-error: the input box's rectangle is four numbers, not an object
jsb.updateInputBoxRect({ x: 0, y: 0, width: 100, height: 40 });
jsb.loadImage('images/ball.png', (image) => {
    if (!image || !image.texture) return;
    const area: number = image.width * image.height;
    // @ts-expect-error: a decoded image has its texture, width and height only
    log(image.url + area);
});

// Prototype chains as at run time: the renderer's methods on a Spine animation, WebGL
// objects as WebGLObject.
const walker = new spine.SkeletonAnimation();
walker.initWithUUID('hero');
walker.setTimeScale(1);
const anyObject: WebGLObject | null = __gl.createBuffer();
log(String(anyObject !== null));
