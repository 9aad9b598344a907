// The sample game (games/sample/main.js) in TypeScript: compiled strictly against the runtime's
// declarations, the starter adapter's and the scene layer's, with the sample's Spine and
// DragonBones helpers ported beside it (src/character.ts, src/armature.ts).
(function () {
    window.module = window.module || { exports: undefined };
    const SceneLayer = require('src/scene.js');
    const Armature = require('src/armature.js');
    const Spine = require('src/character.js');

    interface Ball {
        node: SceneLayer.Node;
        x: number;
        y: number;
        angle: number;
        vx: number;
        vy: number;
        spin: number;
        bounds: { w: number; h: number };
        local: boolean;
    }

    const ratio = devicePixelRatio || 1;
    const width = Math.round((innerWidth || 375) * ratio);
    const height = Math.round((innerHeight || 667) * ratio);
    const scene = new SceneLayer.Scene(gfx.Device.getInstance(), width, height, [Spine.SPINE_PROGRAM]);
    // Balls and the porthole draw first, the label over them: children draw in order.
    const world = scene.createNode('world');
    const balls: Ball[] = [];
    let texture: gfx.Texture2D | null = null;
    let kites: SampleArmature.Kites | null = null;
    let frames = 0;
    let seed = 7;
    let character: SampleCharacter.Character | null = null;

    log('sample: ' + (innerWidth || 0) + 'x' + (innerHeight || 0) + ' points');

    function random(): number {
        seed = (seed * 16807) % 2147483647;
        return seed / 2147483647;
    }

    // The masked porthole: its own balls live in its space and stay inside it.
    const half = { w: width * 0.18, h: width * 0.18 };
    const portholeNode = scene.createMask(half.w * 2, half.h * 2, world);
    portholeNode.setPosition(width * 0.7, height * 0.3);
    const porthole = { half: half, node: portholeNode, target: portholeNode.getPosition() };

    function addBall(x: number, y: number, parent: SceneLayer.Node | null, size: number): Ball {
        const node = scene.createSprite(texture, size, size, parent || world,
                                        [155 + Math.floor(random() * 100), 155 + Math.floor(random() * 100),
                                         155 + Math.floor(random() * 100), 255]);
        const ball: Ball = { node: node, x: x, y: y, angle: random() * 360,
                             vx: (random() - 0.5) * 240, vy: (random() - 0.5) * 240, spin: (random() - 0.5) * 180,
                             bounds: parent === porthole.node ? porthole.half : { w: width / 2, h: height / 2 },
                             local: parent === porthole.node };
        node.setPosition(x, y);
        node.setRotation(ball.angle);
        balls.push(ball);
        return ball;
    }

    const label = scene.createLabel('loading...', 'fonts/KiteFixtureSans.ttf', Math.round(22 * ratio),
                                    [255, 255, 255, 255]);
    label.node.setPosition(width / 2, height - 40 * ratio);

    jsb.loadImage('images/ball.png', function (image) {
        if (!image || !image.texture) {
            log('sample: images/ball.png did not load');
            return;
        }
        texture = image.texture;
        for (let i = 0; i < 300; ++i) {
            const size = (16 + random() * 24) * ratio;
            addBall(random() * width - width / 2, random() * height - height / 2, null, size);
        }
        for (let j = 0; j < 40; ++j) {
            addBall((random() - 0.5) * 2 * porthole.half.w * 1.5, (random() - 0.5) * 2 * porthole.half.h * 1.5,
                    porthole.node, (24 + random() * 24) * ratio);
        }
        log('sample: ' + balls.length + ' balls');
        jsb.loadImage('dragonbones/kite_tex.png', function (atlas) {
            if (!atlas || !atlas.texture) {
                log('sample: dragonbones/kite_tex.png did not load');
                return;
            }
            const made = new Armature.Kites(scene, atlas, texture, ratio);
            made.place(width * 0.3, height * 0.55, width * 0.3, height * 0.25);
            kites = made;
            log('sample: kites in real time and cached');
        });
        Spine.loadHero('spine', function (data) {
            if (!data) {
                log('sample: the Spine character did not load');
                return;
            }
            const hero = new Spine.Character(scene, width / 2, height * 0.2, 0.9 * ratio);
            hero.holdOnHead(scene.createSprite(texture, 20 * ratio, 20 * ratio, null, [255, 220, 80, 255]));
            character = hero;
            log('sample: Spine character walking');
        });
    });

    jsb.addEventListener('touchstart', function (touches) {
        if (touches.length === 0 || !texture) return;
        const x = touches[0].clientX * ratio, y = height - touches[0].clientY * ratio;
        porthole.target = { x: x, y: y };
        for (let i = 0; i < 12; ++i) addBall(x - width / 2, y - height / 2, null, (12 + random() * 12) * ratio);
    });

    function move(ball: Ball, dt: number): void {
        ball.x += ball.vx * dt;
        ball.y += ball.vy * dt;
        if (Math.abs(ball.x) > ball.bounds.w) { ball.vx = -ball.vx; ball.x = Math.max(-ball.bounds.w, Math.min(ball.bounds.w, ball.x)); }
        if (Math.abs(ball.y) > ball.bounds.h) { ball.vy = -ball.vy; ball.y = Math.max(-ball.bounds.h, Math.min(ball.bounds.h, ball.y)); }
        ball.angle += ball.spin * dt;
        // Balls outside the porthole are placed around the screen's centre.
        if (ball.local) ball.node.setPosition(ball.x, ball.y);
        else ball.node.setPosition(ball.x + width / 2, ball.y + height / 2);
        ball.node.setRotation(ball.angle);
    }

    let last = -1;
    window.gameTick = function (milliseconds) {
        const dt = last < 0 ? 1 / 60 : Math.min(0.1, (milliseconds - last) / 1000);
        last = milliseconds;
        frames += 1;
        for (let i = 0; i < balls.length; ++i) move(balls[i], dt);
        const at = porthole.node.getPosition();
        porthole.node.setPosition(at.x + (porthole.target.x - at.x) * 0.2, at.y + (porthole.target.y - at.y) * 0.2);
        label.setText('balls: ' + balls.length + '   events: ' + (kites ? kites.events : 0) + '   frame ' + frames);
        label.render();
        // The flow advances the skeletons and fills the middleware buffers before it draws.
        scene.render(dt);
        if (kites) kites.tick();
        if (frames % 60 === 0) log('sample: ' + frames + ' frames');
    };
})();
