# The main frame and the application object.
