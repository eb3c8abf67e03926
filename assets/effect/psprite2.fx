# Moving point sprites. Each point starts at its position with its velocity and falls with
# g_accel; its life is v1 seconds and it is born v2 seconds late (v2 <= 0 delays it). With
# g_loop the life repeats. A point fades out over its life and is added onto the target.
# g_pointScale scales the point sizes (a target of reduced resolution draws them smaller).
param float4x4 g_wvp
param float g_time = 0
param bool g_loop = true
param float3 g_accel = 0 -9.8 0
param float g_pointScale = 1
param texture g_texture
sampler s_texture g_texture filter=linear address=clamp

vertex particle_vs
layout(location = LOC_POSITION) in vec3 in_position;
layout(location = LOC_PSIZE) in float in_size;
layout(location = LOC_TEXCOORD0) in vec3 in_velocity;
layout(location = LOC_TEXCOORD1) in float in_life;
layout(location = LOC_TEXCOORD2) in float in_delay;
layout(location = LOC_COLOR0) in vec4 in_color;
out vec4 v_color;
void main()
{
    float life = max(in_life, 0.001);
    float t = g_time + in_delay;
    bool alive = t >= 0.0;
    if (g_loop)
        t = mod(max(t, 0.0), life);
    else
        alive = alive && t <= life;
    vec3 p = in_position + in_velocity * t + 0.5 * g_accel * t * t;
    gl_Position = alive ? g_wvp * vec4(p, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = alive ? in_size * g_pointScale : 0.0;
    v_color = vec4(in_color.rgb, 1.0 - t / life);
}
end

fragment particle_fs
in vec4 v_color;
void main()
{
    frag_color = texture(s_texture, gl_PointCoord) * v_color;
}
end

technique BasicTech
pass 0 particle_vs particle_fs AlphaBlendEnable=true SrcBlend=SrcAlpha DestBlend=One ZWriteEnable=false
