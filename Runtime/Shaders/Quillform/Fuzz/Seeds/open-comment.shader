Shader "a" { /* open
