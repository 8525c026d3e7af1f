// The donor of the precompiled headers has nothing of its own to compile.
