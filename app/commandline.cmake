# The headless command line and main().
