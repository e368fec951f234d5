// Colour grade of every layer shader and the canvas grade: straight RGB in,
// straight RGB out. Lanes: a0 (brightness, contrast, saturation, enabled),
// a1 (exposure, temperature, tint, hue), a2 (highlights, shadows, sharpness,
// vignette).
const vec3 LUMA709 = vec3(0.2126, 0.7152, 0.0722);

// Layers without a grade take a variant of their pipeline built with this
// off: the software rasteriser runs both sides of a branch, so a disabled
// grade must be compiled out, not skipped.
layout(constant_id = 0) const bool GRADED = true;

vec3 apply_color_grade(vec3 c, vec4 a0, vec4 a1, vec4 a2) {
    if (!GRADED || a0.w < 0.5) {
        return c;
    }
    c *= exp2(2.0 * a1.x);
    c.r += 0.25 * a1.y;
    c.b -= 0.25 * a1.y;
    c.g += 0.25 * a1.z;
    c += vec3(0.25 * a0.x);
    c = (c - 0.5) * (1.0 + a0.y) + 0.5;
    float l = dot(c, LUMA709);
    c = vec3(l) + (c - vec3(l)) * (1.0 + a0.z);
    if (abs(a1.w) > 1e-6) {
        float y = dot(vec3(0.299, 0.587, 0.114), c);
        float i = dot(vec3(0.596, -0.274, -0.322), c);
        float q = dot(vec3(0.211, -0.523, 0.312), c);
        float a = -a1.w * 0.5235987755982988;
        float i2 = i * cos(a) - q * sin(a);
        float q2 = i * sin(a) + q * cos(a);
        c = vec3(y + 0.956 * i2 + 0.621 * q2, y - 0.272 * i2 - 0.647 * q2, y - 1.106 * i2 + 1.703 * q2);
    }
    l = dot(c, LUMA709);
    if (abs(a2.x) > 1e-6) {
        float w = smoothstep(0.5, 1.0, l);
        vec3 lift = a2.x >= 0.0 ? vec3(1.0) - c : c;
        c += a2.x * w * 0.35 * lift;
    }
    if (abs(a2.y) > 1e-6) {
        float w = 1.0 - smoothstep(0.0, 0.5, l);
        vec3 lift = a2.y >= 0.0 ? vec3(1.0) - c : c;
        c += a2.y * w * 0.35 * lift;
    }
    return clamp(c, 0.0, 1.0);
}

vec3 unpremultiplied(vec4 s) {
    return s.a > 1e-4 ? s.rgb / s.a : s.rgb;
}

// Unsharp mask against the four neighbours one texel away.
vec3 apply_grade_sharpness(vec3 rgb, vec2 uv, texture2D tex, sampler samp, float amount) {
    if (!GRADED || amount <= 0.0) {
        return rgb;
    }
    vec2 texel = 1.0 / vec2(textureSize(sampler2D(tex, samp), 0));
    vec3 avg = (unpremultiplied(texture(sampler2D(tex, samp), uv + vec2(texel.x, 0.0))) +
                unpremultiplied(texture(sampler2D(tex, samp), uv - vec2(texel.x, 0.0))) +
                unpremultiplied(texture(sampler2D(tex, samp), uv + vec2(0.0, texel.y))) +
                unpremultiplied(texture(sampler2D(tex, samp), uv - vec2(0.0, texel.y)))) * 0.25;
    return clamp(rgb + amount * 1.5 * (rgb - avg), 0.0, 1.0);
}

vec3 apply_grade_vignette(vec3 rgb, vec2 quad_uv, float amount) {
    if (!GRADED || amount <= 0.0) {
        return rgb;
    }
    float d = length(quad_uv - vec2(0.5)) / (0.5 * sqrt(2.0));
    return rgb * (1.0 - amount * smoothstep(0.4, 0.9, d));
}

// The unit quad as two triangles; corner i of six.
vec2 quad_corner(int i) {
    const vec2 corners[6] = vec2[6](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5),
                                    vec2(-0.5, 0.5), vec2(0.5, -0.5), vec2(0.5, 0.5));
    return corners[i];
}

vec4 quad_position(vec2 c, vec4 lin, vec4 trans) {
    return vec4(lin.x * c.x + lin.z * c.y + trans.x, lin.y * c.x + lin.w * c.y + trans.y, 0.0, 1.0);
}
