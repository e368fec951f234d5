// Signed distances in pixels, +y down; negative inside.
float sd_round_box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

float sd_ellipse(vec2 p, vec2 r) {
    r = max(r, vec2(1e-3));
    float k1 = length(p / r);
    if (k1 < 1e-6) {
        return -min(r.x, r.y);
    }
    float k2 = length(p / (r * r));
    return k1 * (k1 - 1.0) / k2;
}

// Exact polygon distance with the even-odd sign rule.
float sd_polygon(vec2 p, vec2 v[40], int n) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0;
    for (int i = 0, j = n - 1; i < n; j = i, i++) {
        vec2 e = v[j] - v[i];
        vec2 w = p - v[i];
        vec2 b = w - e * clamp(dot(w, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
        d = min(d, dot(b, b));
        bool c0 = p.y >= v[i].y;
        bool c1 = p.y < v[j].y;
        bool c2 = e.x * w.y > e.y * w.x;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) {
            s = -s;
        }
    }
    return s * sqrt(d);
}

float sd_star(vec2 p, vec2 half_size, float points, float inner, float rounding) {
    int n = int(clamp(points, 3.0, 20.0));
    float in_r = clamp(inner, 0.05, 1.0);
    float hx = max(half_size.x - rounding, 0.5);
    float hy = max(half_size.y - rounding, 0.5);
    vec2 v[40];
    for (int k = 0; k < 2 * n; k++) {
        float a = -1.5707963267948966 + float(k) * 3.141592653589793 / float(n);
        float r = (k % 2 == 0) ? 1.0 : in_r;
        v[k] = vec2(cos(a) * r * hx, sin(a) * r * hy);
    }
    return sd_polygon(p, v, 2 * n);
}

float sd_heart(vec2 p, vec2 half_size) {
    const float lobe = 0.35355338;
    float sx = half_size.x / (0.25 + lobe);
    float sy = half_size.y / ((0.75 + lobe) * 0.5);
    float hx = abs(p.x / sx);
    float hy = (half_size.y - p.y) / sy;
    float d;
    if (hx + hy > 1.0) {
        d = length(vec2(hx - 0.25, hy - 0.75)) - lobe;
    } else {
        vec2 a = vec2(hx, hy - 1.0);
        float m = max((hx + hy) * 0.5, 0.0);
        vec2 b = vec2(hx - m, hy - m);
        d = sqrt(min(dot(a, a), dot(b, b)));
        if (hx < hy) {
            d = -d;
        }
    }
    return d * min(sx, sy);
}
