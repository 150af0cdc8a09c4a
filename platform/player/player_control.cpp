// Built as a library of its own; the control itself lands here.
