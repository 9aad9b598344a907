// The sample game: a few hundred balls that drift, bounce and spin, a group of them seen
// through a porthole (a mask), a DragonBones kite flying in real time beside a cached copy
// of it (src/armature.js), a Spine character walking in real time beside its cached twin
// (src/character.js), and a counter label, all drawn by the runtime's renderer through the
// sample's own scene layer (src/scene.js). A touch pulls the masked porthole to the finger
// and adds a burst of balls there.
(function (global) {
    'use strict';

    global.module = global.module || { exports: undefined };
    var SceneLayer = require('src/scene.js');
    var Armature = require('src/armature.js');
    var Spine = require('src/character.js');

    var ratio = global.devicePixelRatio || 1;
    var width = Math.round((global.innerWidth || 375) * ratio);
    var height = Math.round((global.innerHeight || 667) * ratio);
    var scene = new SceneLayer.Scene(gfx.Device.getInstance(), width, height, [Spine.SPINE_PROGRAM]);
    // Balls and the porthole draw first, the label over them: children draw in order.
    var world = scene.createNode('world');
    var balls = [];
    var texture = null;
    var kites = null;
    var frames = 0;
    var seed = 7;
    var character = null;

    log('sample: ' + (global.innerWidth || 0) + 'x' + (global.innerHeight || 0) + ' points');

    function random() {
        seed = (seed * 16807) % 2147483647;
        return seed / 2147483647;
    }

    function addBall(x, y, parent, size) {
        var node = scene.createSprite(texture, size, size, parent || world,
                                      [155 + Math.floor(random() * 100), 155 + Math.floor(random() * 100),
                                       155 + Math.floor(random() * 100), 255]);
        var ball = { node: node, x: x, y: y, angle: random() * 360,
                     vx: (random() - 0.5) * 240, vy: (random() - 0.5) * 240, spin: (random() - 0.5) * 180,
                     bounds: parent === porthole.node ? porthole.half : { w: width / 2, h: height / 2 },
                     local: parent === porthole.node };
        node.setPosition(x, y);
        node.setRotation(ball.angle);
        balls.push(ball);
        return ball;
    }

    // The masked porthole: its own balls live in its space and stay inside it.
    var porthole = { half: { w: width * 0.18, h: width * 0.18 } };
    porthole.node = scene.createMask(porthole.half.w * 2, porthole.half.h * 2, world);
    porthole.node.setPosition(width * 0.7, height * 0.3);
    porthole.target = porthole.node.getPosition();

    var label = scene.createLabel('loading...', 'fonts/KiteFixtureSans.ttf', Math.round(22 * ratio),
                                  [255, 255, 255, 255]);
    label.node.setPosition(width / 2, height - 40 * ratio);

    jsb.loadImage('images/ball.png', function (image) {
        if (!image || !image.texture) {
            log('sample: images/ball.png did not load');
            return;
        }
        texture = image.texture;
        for (var i = 0; i < 300; ++i) {
            var size = (16 + random() * 24) * ratio;
            addBall(random() * width - width / 2, random() * height - height / 2, null, size);
        }
        for (var j = 0; j < 40; ++j) {
            addBall((random() - 0.5) * 2 * porthole.half.w * 1.5, (random() - 0.5) * 2 * porthole.half.h * 1.5,
                    porthole.node, (24 + random() * 24) * ratio);
        }
        log('sample: ' + balls.length + ' balls');
        jsb.loadImage('dragonbones/kite_tex.png', function (atlas) {
            if (!atlas || !atlas.texture) {
                log('sample: dragonbones/kite_tex.png did not load');
                return;
            }
            kites = new Armature.Kites(scene, atlas, texture, ratio);
            kites.place(width * 0.3, height * 0.55, width * 0.3, height * 0.25);
            log('sample: kites in real time and cached');
        });
        Spine.loadHero('spine', function (data) {
            if (!data) {
                log('sample: the Spine character did not load');
                return;
            }
            character = new Spine.Character(scene, width / 2, height * 0.2, 0.9 * ratio);
            character.holdOnHead(scene.createSprite(texture, 20 * ratio, 20 * ratio, null, [255, 220, 80, 255]));
            log('sample: Spine character walking');
        });
    });

    jsb.addEventListener('touchstart', function (touches) {
        if (touches.length === 0 || !texture) return;
        var x = touches[0].clientX * ratio, y = height - touches[0].clientY * ratio;
        porthole.target = { x: x, y: y };
        for (var i = 0; i < 12; ++i) addBall(x - width / 2, y - height / 2, null, (12 + random() * 12) * ratio);
    });

    function move(ball, dt) {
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

    var last = null;
    global.gameTick = function (milliseconds) {
        var dt = last === null ? 1 / 60 : Math.min(0.1, (milliseconds - last) / 1000);
        last = milliseconds;
        frames += 1;
        for (var i = 0; i < balls.length; ++i) move(balls[i], dt);
        var at = porthole.node.getPosition();
        porthole.node.setPosition(at.x + (porthole.target.x - at.x) * 0.2, at.y + (porthole.target.y - at.y) * 0.2);
        label.setText('balls: ' + balls.length + '   events: ' + (kites ? kites.events : 0) + '   frame ' + frames);
        label.render();
        // The flow advances the skeletons and fills the middleware buffers before it draws.
        scene.render(dt);
        if (kites) kites.tick();
        if (frames % 60 === 0) log('sample: ' + frames + ' frames');
    };
})(this);
