%d
%s