#pragma once

#include <cmath>

// An exponential approach toward a target that restarts from the present
// value whenever the key changes; after five time constants the value is the
// target exactly. Audio thread, once per block.
struct FenkExpApproach
{
    float current = 0.0f;
    float start = 0.0f;
    double elapsed = 0.0;
    int lastKey = -1;

    float next (int key, float target, double timeConstant, double step) noexcept
    {
        if (key != lastKey)
        {
            start = current;
            elapsed = 0.0;
            lastKey = key;
        }
        float result = target;
        if (timeConstant > 0.0)
        {
            elapsed += step;
            if (elapsed < 5.0 * timeConstant)
            {
                const float y = target + (start - target) * (float) std::exp (-elapsed / timeConstant);
                if (std::abs (y - target) >= 0.0001f)
                    result = y;
            }
        }
        current = result;
        return result;
    }
};
