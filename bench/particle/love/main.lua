-- The peer of the particle benchmark: the same emitters as ParticleSimulator's, timed in
-- ParticleSystem:update alone. Arguments: systems, then frames to time. Prints the
-- microseconds per frame for all systems and quits.
function love.load(args)
    local systems = tonumber(args[1]) or 10
    local frames = tonumber(args[2]) or 600
    local data = love.image.newImageData(1, 1)
    data:setPixel(0, 0, 1, 1, 1, 1)
    local image = love.graphics.newImage(data)
    local list = {}
    for i = 1, systems do
        local system = love.graphics.newParticleSystem(image, 1000)
        system:setEmissionRate(1000)
        system:setParticleLifetime(1, 1)
        system:setSpeed(50, 100)
        system:setDirection(0)
        system:setSpread(math.pi * 2)
        system:setLinearAcceleration(0, -50, 0, -50)
        system:setSizes(10, 20)
        system:setSpin(0.5, 1.5)
        system:setColors(1, 1, 1, 1, 0, 0, 0, 0)
        system:start()
        list[i] = system
    end
    local dt = 1 / 60
    for frame = 1, 120 do
        for i = 1, systems do list[i]:update(dt) end
    end
    local start = love.timer.getTime()
    for frame = 1, frames do
        for i = 1, systems do list[i]:update(dt) end
    end
    local spent = love.timer.getTime() - start
    io.write(string.format("%.3f %d\n", spent * 1e6 / frames, list[1]:getCount()))
    io.flush()
    love.event.quit()
end
