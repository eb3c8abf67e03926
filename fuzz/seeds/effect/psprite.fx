# Point sprites of one colour: each point is a square of its size in pixels, textured
# from the top-left corner, added onto the target.
param float4x4 g_wvp
param float4 g_color = 1 1 1 1
param texture g_texture
sampler s_texture g_texture filter=linear address=clamp

vertex point_vs
layout(location = LOC_POSITION) in vec3 in_position;
layout(location = LOC_PSIZE) in float in_size;
void main()
{
    gl_Position = g_wvp * vec4(in_position, 1.0);
    gl_PointSize = in_size;
}
end

fragment point_fs
void main()
{
    frag_color = texture(s_texture, gl_PointCoord) * g_color;
}
end

technique BasicTech
pass 0 point_vs point_fs AlphaBlendEnable=true SrcBlend=SrcAlpha DestBlend=One ZWriteEnable=false
