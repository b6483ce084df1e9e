/* Demo company for the demonstration installation. */
update CONFIG set NOME_EMPRESA = 'ACME Calçados Ltda', SIGLAREP = 'ACM' where ID_CF = 1;

execute procedure GRAVALOG ('1', 'CLIENTE', 'INSERIDO', 'ADMIN', dateadd(-400 day to current_timestamp), '', '');
execute procedure GRAVALOG ('1', 'CLIENTE', 'NOME_CL', 'ADMIN', dateadd(-300 day to current_timestamp), 'ACME', 'ACME Calçados');
execute procedure GRAVALOG ('2', 'PRODUTO', 'PRECO_PR', 'ADMIN', dateadd(-200 day to current_timestamp), '10,00', '12,50');
execute procedure GRAVALOG ('3', 'PEDIDO', 'EXCLUIDO', 'ADMIN', dateadd(-10 day to current_timestamp), '', '');

/* Customers, suppliers and representatives of the demo company (addresses under example.com:
   nothing sent from the demo can reach anyone). */
insert into CLIENTE values (1, 'Calçados Aurora Ltda', 'Aurora', 'compras@aurora.example.com');
insert into CLIENTE values (2, 'Sapataria São João', 'São João', 'Contato@SaoJoao.example.com');
insert into CLIENTE values (3, 'Botas Pampa Ind. e Com.', 'Pampa', null);
insert into CLIENTE values (4, 'Loja do Pé Ltda', 'Loja do Pé', '');
insert into FORNECEDOR values (1, 'Curtume Vale do Sinos', 'vendas@curtume.example.com');
insert into FORNECEDOR values (2, 'Solados Brasil S.A.', 'pedidos@solados.example.com');
insert into FORNECEDOR values (3, 'Linhas e Aviamentos Ltda', null);
insert into REPRESENTANTE values (1, 'Marcos Teixeira', 'MT Representações', 'marcos@mt.example.com');
insert into REPRESENTANTE values (2, 'Ana Paula Souza', 'APS Vendas', 'ana@aps.example.com');
