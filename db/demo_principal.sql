/* Demo company for the demonstration installation. */
update CONFIG set NOME_EMPRESA = 'ACME Calçados Ltda', SIGLAREP = 'ACM' where ID_CF = 1;

execute procedure GRAVALOG ('1', 'CLIENTE', 'INSERIDO', 'ADMIN', dateadd(-400 day to current_timestamp), '', '');
execute procedure GRAVALOG ('1', 'CLIENTE', 'NOME_CL', 'ADMIN', dateadd(-300 day to current_timestamp), 'ACME', 'ACME Calçados');
execute procedure GRAVALOG ('2', 'PRODUTO', 'PRECO_PR', 'ADMIN', dateadd(-200 day to current_timestamp), '10,00', '12,50');
execute procedure GRAVALOG ('3', 'PEDIDO', 'EXCLUIDO', 'ADMIN', dateadd(-10 day to current_timestamp), '', '');
