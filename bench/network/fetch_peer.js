// The in-memory peer of the big download: node's fetch reading the whole body of the URL
// into one ArrayBuffer, as a script's XMLHttpRequest with responseType 'arraybuffer' does.
// Prints "elapsed_ms N", the time from the request to the body held.
const url = process.argv[2];
const started = performance.now();
fetch(url)
    .then((response) => response.arrayBuffer())
    .then((body) => {
        if (body.byteLength === 0) process.exit(1);
        console.log('elapsed_ms ' + (performance.now() - started));
    })
    .catch(() => process.exit(1));
