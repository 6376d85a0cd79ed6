# The layers of the check's own test trees: low <- model <- high, and left and
# right beside each other on low. model sits inside high's folder.
set(LAYERS low model high left right)
set(LAYER_low_PATH src/low)
set(LAYER_low_ALLOWED low)
set(LAYER_model_PATH src/high/model)
set(LAYER_model_ALLOWED model low)
set(LAYER_high_PATH src/high)
set(LAYER_high_ALLOWED high model low)
set(LAYER_left_PATH src/left)
set(LAYER_left_ALLOWED left low)
set(LAYER_right_PATH src/right)
set(LAYER_right_ALLOWED right low)
